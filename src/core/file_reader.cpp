#include "core/file_reader.h"

#include "core/job_control.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>
#include <system_error>

namespace zephrane {
QString kindOfFile(mode_t mode) {
    if (S_ISREG(mode)) return QStringLiteral("a regular file");
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("a named pipe");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device");
    return QStringLiteral("a special file");
}

namespace {

QString reasonOf(int errorNumber) {
    return QString::fromStdString(std::generic_category().message(errorNumber));
}

// Why a file that is not a regular file is refused where only regular files are read.
QString notRegularReason(mode_t mode) {
    if (S_ISDIR(mode)) return reasonOf(EISDIR);
    return QStringLiteral("It is %1, not a regular file").arg(kindOfFile(mode));
}

// As many links as the kernel follows in one lookup.
constexpr int maxLinksFollowed = 40;

QString megabytes(qint64 bytes) {
    return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
}

}  // namespace

QString fullPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString cannotOpenFileMessage(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot open file \"%1\". %2").arg(quoted(fullPath(path)), reason);
}

FileError::FileError(const QString& path, const QString& reason, bool missing)
    : Error(cannotOpenFileMessage(path, reason)), reason_(reason), missing_(missing) {}

qint64 InputFile::readData(char* data, qint64 maxSize) {
    if (!pipe_) return QFile::readData(data, maxSize);
    for (;;) {
        const ssize_t got = ::read(handle(), data, size_t(maxSize));
        if (got >= 0) return got;
        if (errno != EINTR) {
            setErrorString(reasonOf(errno));
            return -1;
        }
    }
}

void InputFile::fail(const QString& reason) const {
    throw zephrane::FileError(path_, reason, false);
}

InputFile::InputFile(const QString& path, Kind kind, Reads reads) : path_(path) {
    if (path.isEmpty()) throw zephrane::FileError(path, reasonOf(ENOENT), true);
    // Without blocking, a FIFO with no writer cannot hold the open up; regular files read the
    // same either way.
    const int flags =
        O_RDONLY | O_CLOEXEC | O_NOCTTY | (kind == Kind::RegularOnly ? O_NONBLOCK : 0);
    adopt(::open(QFile::encodeName(path).constData(), flags), kind, reads);
}

InputFile::InputFile(const QString& path, int descriptor, Kind kind, Reads reads) : path_(path) {
    adopt(descriptor, kind, reads);
}

std::unique_ptr<InputFile> InputFile::openBeneath(int folder, const QString& folderPath,
                                                  const QString& name, const QString& path,
                                                  Lookup lookup) {
    if (lookup == Lookup::Walk || name.isEmpty())
        return walkBeneath(folder, folderPath, name, path);
    open_how how{};
    how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const QByteArray encoded = QFile::encodeName(name);
    int descriptor;
    do {
        descriptor = int(::syscall(SYS_openat2, folder, encoded.constData(), &how, sizeof how));
    } while (descriptor < 0 && (errno == EAGAIN || errno == EINTR));
    if (descriptor >= 0) {
        return std::unique_ptr<InputFile>(
            new InputFile(path, descriptor, Kind::RegularOnly, Reads::Whole));
    }
    // The kernel refuses every absolute link, also one into the folder (EXDEV), and an older
    // kernel or a sandbox has no openat2 (ENOSYS, EPERM): the walk decides those, opening
    // nothing outside either.
    const int failure = errno;
    if (failure == EXDEV || failure == ENOSYS || failure == EPERM)
        return walkBeneath(folder, folderPath, name, path);
    throw zephrane::FileError(path, reasonOf(failure), failure == ENOENT || failure == ENOTDIR);
}

std::unique_ptr<InputFile> InputFile::walkBeneath(int folder, const QString& folderPath,
                                                  const QString& name, const QString& path) {
    auto failWith = [&path](int failure) {
        throw zephrane::FileError(path, reasonOf(failure), failure == ENOENT || failure == ENOTDIR);
    };
    // The folders passed on the way down, each opened beneath the one before it without following
    // a link, so that what was looked at is what is opened.
    std::vector<int> way;
    const auto closeWay = qScopeGuard([&way] {
        for (int passed : way)
            ::close(passed);
    });
    auto here = [&] { return way.empty() ? folder : way.back(); };
    // What is left of the name, its next component last.
    QByteArrayList left = QFile::encodeName(name).split('/');
    std::reverse(left.begin(), left.end());
    const QByteArray root = QFile::encodeName(folderPath);
    for (int links = 0; !left.isEmpty();) {
        const QByteArray part = left.takeLast();
        if (part.isEmpty() || part == ".") continue;
        if (part == "..") {
            if (way.empty()) return nullptr;
            ::close(way.back());
            way.pop_back();
            continue;
        }
        struct stat status {};
        if (::fstatat(here(), part.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) failWith(errno);
        if (S_ISLNK(status.st_mode)) {
            if (++links > maxLinksFollowed) failWith(ELOOP);
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t length =
                ::readlinkat(here(), part.constData(), target.data(), size_t(target.size()));
            if (length < 0) failWith(errno);
            target.truncate(length);
            if (target.startsWith('/')) {
                if (root.isEmpty() || !(target + '/').startsWith(root)) return nullptr;
                target = target.sliced(qMin(target.size(), root.size()));
                for (int passed : way)
                    ::close(passed);
                way.clear();
            }
            QByteArrayList parts = target.split('/');
            std::reverse(parts.begin(), parts.end());
            left += parts;
            continue;
        }
        const int next = ::openat(
            here(), part.constData(),
            O_NOFOLLOW | O_CLOEXEC |
                (left.isEmpty() ? O_RDONLY | O_NOCTTY | O_NONBLOCK : O_PATH | O_DIRECTORY));
        if (next < 0) failWith(errno);
        if (left.isEmpty())
            return std::unique_ptr<InputFile>(
                new InputFile(path, next, Kind::RegularOnly, Reads::Whole));
        way.push_back(next);
    }
    // The name ends at a folder inside, which is refused as one.
    const int end = ::openat(here(), ".", O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (end < 0) failWith(errno);
    return std::unique_ptr<InputFile>(new InputFile(path, end, Kind::RegularOnly, Reads::Whole));
}

void InputFile::adopt(int descriptor, Kind kind, Reads reads) {
    if (descriptor < 0) {
        const int failure = errno;
        throw zephrane::FileError(path_, reasonOf(failure),
                                  failure == ENOENT || failure == ENOTDIR);
    }
    struct stat status {};
    QString refusal;
    if (::fstat(descriptor, &status) != 0)
        refusal = reasonOf(errno);
    else if (kind == Kind::RegularOnly
                 ? !S_ISREG(status.st_mode)
                 : (S_ISDIR(status.st_mode) || S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)))
        refusal = notRegularReason(status.st_mode);
    // Small reads go through Qt's buffer, a pipe's too: it is filled a block at a time, where
    // each small read would be a call to the system. Qt fills its buffer from a pipe until it is
    // full, waiting on the writer for bytes that no read asked for yet, so a pipe is read here,
    // each read returning as soon as some bytes are there.
    pipe_ = !S_ISREG(status.st_mode);
    const OpenMode mode = reads == Reads::Small ? ReadOnly : ReadOnly | Unbuffered;
    if (refusal.isEmpty() && !open(descriptor, mode, DontCloseHandle)) refusal = errorString();
    if (!refusal.isEmpty()) {
        ::close(descriptor);
        throw zephrane::FileError(path_, refusal, false);
    }
    descriptor_ = descriptor;
}

// The descriptor is closed here rather than by QFile, so that the close is seen wherever the
// program's own calls on descriptors are watched (ThreadSanitizer does not look inside Qt): a
// descriptor number used again on another thread is then known to be a new file.
InputFile::~InputFile() {
    QFile::close();
    if (descriptor_ >= 0) ::close(descriptor_);
}

InputFile::State InputFile::state() const {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0) return {};
    return {status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_ctim.tv_sec,
            status.st_ctim.tv_nsec};
}

QByteArray InputFile::readRest(qint64 maxBytes) {
    constexpr qint64 readPiece = 4 << 20;
    auto refuse = [&] {
        fail(QStringLiteral("The file is larger than %1").arg(megabytes(maxBytes)));
    };
    const qint64 expected = isSequential() ? -1 : size() - pos();
    if (expected > maxBytes) refuse();
    // The size is only a hint: a file that grows or shrinks while read is read to its end, and
    // what has no size (a pipe) grows the buffer as it comes. One byte more than expected lets
    // the read that meets the end happen without growing the buffer.
    QByteArray content;
    content.resize(qsizetype(qMax<qint64>(0, expected)) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == content.size()) {
            if (filled > maxBytes) refuse();
            content.resize(
                qsizetype(qMin<qint64>(qMax<qsizetype>(4096, content.size() * 2), maxBytes + 1)));
        }
        // Read a piece at a time, so that a job reading a large file can be stopped.
        const qint64 asked = qMin<qint64>(content.size() - filled, readPiece);
        const qint64 got = read(content.data() + filled, asked);
        if (got < 0) fail(errorString());
        filled += qsizetype(got);
        JobControl::current().stopIfRequested();
        // A regular file ends where a read comes back short; a pipe where it gives nothing.
        if (got == 0 || (expected >= 0 && got < asked)) break;
    }
    content.truncate(filled);
    return content;
}

QByteArray readWholeFile(const QString& path, InputFile::Kind kind) {
    return InputFile(path, kind, InputFile::Reads::Whole)
        .readRest(std::numeric_limits<qsizetype>::max() - 1);
}

}  // namespace zephrane
