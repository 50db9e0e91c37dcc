/*
 * Adds new files to one folder and takes them back unless the run ends well. The constructor opens
 * the folder, and creating, removing and syncing all go through that one descriptor, so they stay
 * with the same folder even if its path is renamed meanwhile. Each add records what it made, and
 * the destructor works from that record unless keep has succeeded first.
 */
#include "cli/new_file_folder.h"

#include "core/error.h"
#include "core/file_reader.h"
#include "core/write_target.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace zephrane::batch {

NewFileFolder::NewFileFolder(const QString& path) : path_(path) {
    auto fail = [&](const QString& reason) {
        throw Error(
            QStringLiteral("Cannot create folder \"%1\". %2").arg(quoted(fullPath(path)), reason));
    };
    std::error_code failure;
    std::filesystem::create_directories(QFile::encodeName(path).toStdString(), failure);
    if (failure) fail(qt_error_string(failure.value()));
    // The folder the user named, links and all.
    folder_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) fail(qt_error_string(errno));
}

NewFileFolder::~NewFileFolder() {
    if (!kept_) {
        for (const Made& file : made_) {
            struct stat status {};
            if (::fstatat(folder_, file.name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                status.st_dev == file.device && status.st_ino == file.inode)
                ::unlinkat(folder_, file.name.constData(), 0);
        }
    }
    ::close(folder_);
}

void NewFileFolder::add(const QString& name, QByteArrayView bytes) {
    const QString path = QDir(path_).filePath(name);
    const QByteArray encoded = QFile::encodeName(name);
    const int file =
        ::openat(folder_, encoded.constData(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (file < 0) {
        // Copied at once, since building the message may make calls that change errno.
        const int failure = errno;
        throw Error(cannotCreateFileMessage(
            path, failure == EEXIST ? QStringLiteral("Something of that name is there already, "
                                                     "and only new files are written")
                                    : qt_error_string(failure)));
    }
    auto failWriting = [&](int failure) {
        ::close(file);
        throw Error(cannotWriteFileMessage(path, qt_error_string(failure)));
    };
    struct stat status {};
    if (::fstat(file, &status) != 0) failWriting(errno);
    // Recorded before the first byte is written, so that a file left half written by a failure
    // below is also removed by the destructor.
    made_.push_back({encoded, status.st_dev, status.st_ino});
    // A write may take only part: of 10 bytes, 4 may go first, and the next call offers the 6 from
    // offset 4. An interrupted call returns -1, counts as 0 and is tried again.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(file, bytes.data() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno != EINTR) failWriting(errno);
        done += qMax<ssize_t>(wrote, 0);
    }
    if (::close(file) != 0) throw Error(cannotWriteFileMessage(path, qt_error_string(errno)));
}

void NewFileFolder::keep() {
    // One sync for every file written, where a sync per file would wait on the disk each time.
    if (::syncfs(folder_) != 0) {
        throw Error(QStringLiteral("Cannot write the files in \"%1\" to the disk. %2")
                        .arg(quoted(fullPath(path_)), qt_error_string(errno)));
    }
    // Reached only after a successful sync; when that throws, the destructor still removes the
    // files.
    kept_ = true;
}

}  // namespace zephrane::batch
