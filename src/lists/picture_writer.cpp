#include "lists/picture_writer.h"

#include "core/error.h"
#include "core/write_target.h"
#include "lists/list_problems.h"
#include "lists/strict_base64.h"
#include "pictures/picture_formats.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace zephrane::lists {
namespace {

// Enough pictures to keep the writer busy while the reader parses, few enough to be small
// beside the limit on memory.
constexpr qsizetype maxQueuedBytes = 8 * 1024 * 1024;

QString folderMessage(const QString& name, int failure) {
    return QStringLiteral("Cannot create folder \"%1\". %2")
        .arg(quoted(name), qt_error_string(failure));
}

void writeAll(int file, QByteArrayView bytes, const QString& name) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(file, bytes.data() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno != EINTR) {
            const int failure = errno;
            ::close(file);
            throw Error(cannotWriteFileMessage(name, qt_error_string(failure)));
        }
        done += qMax<ssize_t>(wrote, 0);
    }
    if (::close(file) != 0) throw Error(cannotWriteFileMessage(name, qt_error_string(errno)));
}

}  // namespace

PictureWriter::PictureWriter(int folder, const QString& shownFolder, const QStringList& lists,
                             const QString& picturesFolder)
    : shownFolder_(QDir(shownFolder).filePath(picturesFolder)), lists_(lists) {
    vendorFolders_.fill(-1);
    const QByteArray name =
        QFile::encodeName(picturesFolder.isEmpty() ? QStringLiteral(".") : picturesFolder);
    if (!picturesFolder.isEmpty() && ::mkdirat(folder, name.constData(), 0777) != 0)
        throw Error(folderMessage(shownFolder_, errno));
    pictures_ = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (pictures_ < 0) throw Error(folderMessage(shownFolder_, errno));
    thread_ = std::jthread([this] { work(); });
}

PictureWriter::~PictureWriter() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    for (int descriptor : vendorFolders_) {
        if (descriptor >= 0) ::close(descriptor);
    }
    ::close(pictures_);
}

void PictureWriter::add(PictureJob&& job) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queuedBytes_ < maxQueuedBytes || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    queuedBytes_ += job.bytes.size();
    queue_.push_back(std::move(job));
    changed_.notify_all();
}

std::vector<ListProblem> PictureWriter::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return (queue_.empty() && !busy_) || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    return std::move(problems_);
}

void PictureWriter::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return !queue_.empty() || closed_; });
        if (closed_) return;
        PictureJob job = std::move(queue_.front());
        queue_.pop_front();
        queuedBytes_ -= job.bytes.size();
        busy_ = true;
        const bool write = job.write && problems_.empty();
        lock.unlock();
        changed_.notify_all();
        std::optional<QString> problem;
        std::exception_ptr failure;
        try {
            const QString vendor = chart::vendorName(job.vendor).toString();
            const std::optional<QByteArray> decoded =
                job.base64 ? decodeStrictBase64(job.bytes) : std::optional(job.bytes);
            if (!decoded) {
                problem = QStringLiteral("The %1 picture's base64 does not decode").arg(vendor);
            } else {
                try {
                    checkPictureHeader(job.fileName, *decoded);
                } catch (const Error& refused) {
                    problem = QStringLiteral("The %1 picture: %2").arg(vendor, refused.message());
                }
            }
            if (!problem && write) {
                const int file =
                    ::openat(vendorFolder(job.vendor), QFile::encodeName(job.fileName).constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
                const QString name = QDir(shownFolder_).filePath(vendor + u'/' + job.fileName);
                // A picture already there is an earlier row's of the same code, which is a
                // problem told anyway.
                if (file >= 0)
                    writeAll(file, *decoded, name);
                else if (errno != EEXIST)
                    throw Error(cannotCreateFileMessage(name, qt_error_string(errno)));
            }
        } catch (const Error& refused) {
            failure = std::make_exception_ptr(
                Error(listPlace(job.where, lists_) + QStringLiteral(": ") + refused.message()));
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        busy_ = false;
        if (problem && qsizetype(problems_.size()) >= maxListedProblems) {
            ++unlisted_;
        } else if (problem) {
            job.where.what = *problem;
            problems_.push_back(std::move(job.where));
        }
        if (failure && !failure_) failure_ = failure;
        changed_.notify_all();
    }
}

int PictureWriter::vendorFolder(int vendor) {
    int& descriptor = vendorFolders_[size_t(vendor)];
    if (descriptor >= 0) return descriptor;
    const QByteArray name = chart::vendorName(vendor).toString().toUtf8();
    if (::mkdirat(pictures_, name.constData(), 0777) != 0)
        throw Error(folderMessage(QDir(shownFolder_).filePath(QString::fromUtf8(name)), errno));
    descriptor = ::openat(pictures_, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        throw Error(folderMessage(QDir(shownFolder_).filePath(QString::fromUtf8(name)), errno));
    return descriptor;
}

}  // namespace zephrane::lists
