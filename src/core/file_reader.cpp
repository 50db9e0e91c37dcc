#include "core/file_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <limits>
#include <system_error>

namespace zephrane {
namespace {

QString reasonOf(int errorNumber) {
    return QString::fromStdString(std::generic_category().message(errorNumber));
}

// Why a file that is not a regular file is refused where only regular files are read.
QString notRegularReason(mode_t mode) {
    if (S_ISDIR(mode)) return reasonOf(EISDIR);
    if (S_ISFIFO(mode)) return QStringLiteral("It is a named pipe, not a regular file");
    if (S_ISSOCK(mode)) return QStringLiteral("It is a socket, not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("It is a device, not a regular file");
    return QStringLiteral("It is not a regular file");
}

QString megabytes(qint64 bytes) {
    return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
}

}  // namespace

QString fullPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString cannotOpenFileMessage(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot open file \"%1\". %2").arg(shortened(fullPath(path)), reason);
}

FileError::FileError(const QString& path, const QString& reason, bool missing)
    : Error(cannotOpenFileMessage(path, reason)), reason_(reason), missing_(missing) {}

void FileReader::fail(const QString& reason) const {
    throw FileError(path_, reason, false);
}

FileReader::FileReader(const QString& path, Kind kind) : path_(path) {
    if (path.isEmpty()) throw FileError(path, reasonOf(ENOENT), true);
    // Without blocking, a FIFO with no writer cannot hold the open up; regular files read the
    // same either way.
    const int flags =
        O_RDONLY | O_CLOEXEC | O_NOCTTY | (kind == Kind::RegularOnly ? O_NONBLOCK : 0);
    descriptor_ = ::open(QFile::encodeName(path).constData(), flags);
    adopt(kind);
}

FileReader::FileReader(const QString& path, int descriptor, Kind kind)
    : path_(path), descriptor_(descriptor) {
    adopt(kind);
}

FileReader::FileReader(FileReader&& other) noexcept
    : path_(std::move(other.path_)), descriptor_(other.descriptor_), size_(other.size_) {
    other.descriptor_ = -1;
}

std::optional<FileReader> FileReader::openBeneath(int folder, const QString& name,
                                                  const QString& path) {
    open_how how{};
    how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const QByteArray encoded = QFile::encodeName(name);
    int descriptor;
    do {
        descriptor = int(::syscall(SYS_openat2, folder, encoded.constData(), &how, sizeof how));
    } while (descriptor < 0 && (errno == EAGAIN || errno == EINTR));
    if (descriptor < 0) {
        const int failure = errno;
        if (failure == EXDEV || failure == ENOSYS || failure == EPERM) return std::nullopt;
        throw FileError(path, reasonOf(failure), failure == ENOENT || failure == ENOTDIR);
    }
    return FileReader(path, descriptor, Kind::RegularOnly);
}

void FileReader::adopt(Kind kind) {
    if (descriptor_ < 0) {
        const int failure = errno;
        throw FileError(path_, reasonOf(failure), failure == ENOENT || failure == ENOTDIR);
    }
    struct stat status {};
    QString refusal;
    if (::fstat(descriptor_, &status) != 0)
        refusal = reasonOf(errno);
    else if (kind == Kind::RegularOnly
                 ? !S_ISREG(status.st_mode)
                 : (S_ISDIR(status.st_mode) || S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)))
        refusal = notRegularReason(status.st_mode);
    if (!refusal.isEmpty()) {
        ::close(descriptor_);
        descriptor_ = -1;
        throw FileError(path_, refusal, false);
    }
    size_ = S_ISREG(status.st_mode) ? qint64(status.st_size) : -1;
}

FileReader::~FileReader() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

QString FileReader::resolvedPath() const {
    char target[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor_);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length > 0 && size_t(length) < sizeof target)
        return QFile::decodeName(QByteArray(target, length));
    // Without /proc, the name resolved now stands in for the file opened.
    return QFileInfo(path_).canonicalFilePath();
}

qint64 FileReader::read(char* into, qint64 count) {
    qint64 filled = 0;
    while (filled < count) {
        const ssize_t got = ::read(descriptor_, into + filled, size_t(count - filled));
        if (got < 0) {
            if (errno == EINTR) continue;
            fail(reasonOf(errno));
        }
        if (got == 0) break;
        filled += got;
    }
    return filled;
}

QByteArray FileReader::readRest(qint64 maxBytes) {
    auto refuse = [&] {
        fail(QStringLiteral("The file is larger than %1").arg(megabytes(maxBytes)));
    };
    if (size_ > maxBytes) refuse();
    // The size is only a hint: a file that grows or shrinks while read is read to its end, and
    // what has no size (a pipe) grows the buffer as it comes. One byte more than expected lets
    // the read that meets the end happen without growing the buffer.
    QByteArray content;
    content.resize(qsizetype(qMax<qint64>(0, size_)) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == content.size()) {
            if (filled > maxBytes) refuse();
            content.resize(
                qsizetype(qMin<qint64>(qMax<qsizetype>(4096, content.size() * 2), maxBytes + 1)));
        }
        const qint64 got = read(content.data() + filled, content.size() - filled);
        filled += qsizetype(got);
        if (filled < content.size()) break;
    }
    content.truncate(filled);
    return content;
}

QByteArray readWholeFile(const QString& path) {
    return FileReader(path).readRest(std::numeric_limits<qsizetype>::max() - 1);
}

}  // namespace zephrane
