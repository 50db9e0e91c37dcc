/*
 * Reads files through POSIX descriptors and turns failures into an Error that names the full path
 * and the system's reason. FileReader owns one descriptor from constructor to destructor and hides
 * short and interrupted reads; readWholeFile loops over it with a growing buffer.
 */
#include "platform/file_access/read_file.h"

#include "platform/error/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <system_error>

namespace zephrane {

QString fullPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString cannotOpenFileMessage(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot open file \"%1\". %2").arg(fullPath(path), reason);
}

QString cannotOpenFileMessage(const QString& path, int errorNumber) {
    return cannotOpenFileMessage(
        path, QString::fromStdString(std::generic_category().message(errorNumber)));
}

FileReader::FileReader(const QString& path) : path_(path) {
    if (path.isEmpty()) throw Error(cannotOpenFileMessage(path, ENOENT));
    descriptor_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor_ < 0) throw Error(cannotOpenFileMessage(path, errno));
    struct stat status {};
    int failure = 0;
    // Opening a directory read-only succeeds, so directories are turned away here and not at the
    // first read. The error number is saved before close can change errno, and the close is done
    // by hand because a throwing constructor runs no destructor.
    if (::fstat(descriptor_, &status) != 0)
        failure = errno;
    else if (S_ISDIR(status.st_mode))
        failure = EISDIR;
    if (failure != 0) {
        ::close(descriptor_);
        throw Error(cannotOpenFileMessage(path, failure));
    }
    size_ = S_ISREG(status.st_mode) ? qint64(status.st_size) : 0;
}

FileReader::~FileReader() {
    ::close(descriptor_);
}

qint64 FileReader::read(char* into, qint64 count) {
    qint64 filled = 0;
    while (filled < count) {
        const ssize_t got = ::read(descriptor_, into + filled, size_t(count - filled));
        if (got < 0) {
            // A signal interrupted the call before any byte arrived, so the same read is tried
            // again.
            if (errno == EINTR) continue;
            throw Error(cannotOpenFileMessage(path_, errno));
        }
        if (got == 0) break;
        filled += got;
    }
    return filled;
}

QByteArray readWholeFile(const QString& path) {
    FileReader file(path);
    // The size is only a hint: a file that grows or shrinks while read is read to its end. One
    // byte more than the size lets the read that meets the end happen without growing the buffer.
    QByteArray content;
    content.resize(qsizetype(file.size()) + 1);
    qsizetype filled = 0;
    for (;;) {
        // A full buffer may not have met the end yet. A 10-byte file gets 11 bytes, reads 10 and
        // stops; a source of size 0 starts with 1 byte, then 4096, then doubles.
        if (filled == content.size()) content.resize(qMax<qsizetype>(4096, content.size() * 2));
        const qint64 got = file.read(content.data() + filled, content.size() - filled);
        filled += qsizetype(got);
        if (filled < content.size()) break;
    }
    content.truncate(filled);
    return content;
}

}  // namespace zephrane
