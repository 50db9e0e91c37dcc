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
namespace {

// Closes the descriptor on every way out.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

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

QByteArray readWholeFile(const QString& path) {
    if (path.isEmpty()) throw Error(cannotOpenFileMessage(path, ENOENT));
    const QByteArray name = QFile::encodeName(path);
    Descriptor file(::open(name.constData(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) throw Error(cannotOpenFileMessage(path, errno));

    struct stat status {};
    if (::fstat(file.get(), &status) != 0) throw Error(cannotOpenFileMessage(path, errno));
    if (S_ISDIR(status.st_mode)) throw Error(cannotOpenFileMessage(path, EISDIR));

    // The size is only a hint: a file that grows or shrinks while read is read to its end. One
    // byte more than the size lets the read that meets the end happen without growing the buffer.
    QByteArray content;
    content.resize(S_ISREG(status.st_mode) ? qsizetype(status.st_size) + 1 : 0);
    qsizetype filled = 0;
    for (;;) {
        if (filled == content.size()) content.resize(qMax<qsizetype>(4096, content.size() * 2));
        const ssize_t got = ::read(file.get(), content.data() + filled, content.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw Error(cannotOpenFileMessage(path, errno));
        }
        if (got == 0) break;
        filled += got;
    }
    content.truncate(filled);
    return content;
}

}  // namespace zephrane
