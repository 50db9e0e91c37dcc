/*
 * Creates a file relative to an open folder descriptor, writes it and closes it, throwing an Error
 * when one of these steps fails. The object owns the descriptor in file_: close() gives it up and
 * reports a failure, while the destructor silently closes what is left. Removing a partly written
 * file is not done here.
 */
#include "core/new_file.h"

#include "core/write_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <utility>

namespace zephrane {

NewFile::NewFile(int folder, const QByteArray& name, const QString& shownPath)
    : shownPath_(shownPath) {
    file_ = ::openat(folder, name.constData(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (file_ < 0) {
        // Saved first, as building the message may change errno.
        const int failure = errno;
        if (failure == EEXIST) {
            throw NameTaken(cannotCreateFileMessage(
                shownPath_, QStringLiteral("Something of that name is there already, and only "
                                           "new files are written")));
        }
        throw Error(cannotCreateFileMessage(shownPath_, qt_error_string(failure)));
    }
    struct stat status {};
    if (::fstat(file_, &status) != 0) failWriting(errno);
    device_ = status.st_dev;
    inode_ = status.st_ino;
}

NewFile::~NewFile() {
    if (file_ >= 0) ::close(file_);
}

void NewFile::failWriting(int failure) {
    throw Error(cannotWriteFileMessage(shownPath_, qt_error_string(failure)));
}

void NewFile::write(QByteArrayView bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        // One call may take only part: if 4 of 10 bytes go out, the next call offers the remaining
        // 6.
        const ssize_t wrote = ::write(file_, bytes.data() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) failWriting(errno);
        if (wrote == 0) failWriting(ENOSPC);  // the system wrote nothing and said no more
        done += wrote;
    }
}

void NewFile::close() {
    ::sync_file_range(file_, 0, 0, SYNC_FILE_RANGE_WRITE);
    // Cleared before the descriptor is closed, so that when closing fails and this throws, the
    // destructor does not close the same number again, which another thread may have been given by
    // then.
    const int file = std::exchange(file_, -1);
    if (::close(file) != 0) failWriting(errno);
}

void writeNewFile(int folder, const QByteArray& name, QByteArrayView bytes,
                  const QString& shownPath) {
    NewFile file(folder, name, shownPath);
    file.write(bytes);
    file.close();
}

}  // namespace zephrane
