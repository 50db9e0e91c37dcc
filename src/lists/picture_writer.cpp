#include "lists/picture_writer.h"

#include "core/error.h"
#include "core/write_target.h"
#include "lists/list_problems.h"
#include "lists/strict_base64.h"
#include "pictures/picture_formats.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <functional>

namespace zephrane::lists {
namespace {

// Enough pictures to keep the writer busy while the reader parses, few enough to be small
// beside the limit on memory.
constexpr qsizetype maxQueuedBytes = 8 * 1024 * 1024;
// Pictures are handed to the writers a batch at a time: few enough that the writers start
// early, many enough that the threads meet rarely.
constexpr qsizetype batchPictures = 64;
constexpr qsizetype batchBytes = 512 * 1024;
// Making files in one folder takes the folder's lock in the kernel, so writers past a few wait
// more than they write.
constexpr int maxWriters = 4;

// A writer for each core the process may run on, up to maxWriters.
int writerCount() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int usable = ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
    return std::clamp(usable, 1, maxWriters);
}

QString folderMessage(const QString& name, int failure) {
    return QStringLiteral("Cannot create folder \"%1\". %2")
        .arg(quoted(name), qt_error_string(failure));
}

// `name` gives the file's name for a failure's message.
void writeAll(int file, QByteArrayView bytes, const std::function<QString()>& name) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(file, bytes.data() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno != EINTR) {
            const int failure = errno;
            ::close(file);
            throw Error(cannotWriteFileMessage(name(), qt_error_string(failure)));
        }
        done += qMax<ssize_t>(wrote, 0);
    }
    // The disk starts on the file now, beside the writing of the others, so that the one sync
    // of the whole folder at the end finds little left to write; it still waits for it all.
    ::sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (::close(file) != 0) {
        const int failure = errno;
        throw Error(cannotWriteFileMessage(name(), qt_error_string(failure)));
    }
}

}  // namespace

PictureWriter::PictureWriter(int folder, const QString& shownFolder, const QStringList& lists,
                             const QString& picturesFolder, const std::atomic<bool>* cancel)
    : shownFolder_(QDir(shownFolder).filePath(picturesFolder)), lists_(lists), cancel_(cancel) {
    vendorFolders_.fill(-1);
    const QByteArray name =
        QFile::encodeName(picturesFolder.isEmpty() ? QStringLiteral(".") : picturesFolder);
    if (!picturesFolder.isEmpty() && ::mkdirat(folder, name.constData(), 0777) != 0)
        throw Error(folderMessage(shownFolder_, errno));
    pictures_ = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (pictures_ < 0) throw Error(folderMessage(shownFolder_, errno));
    const int writers = writerCount();
    threads_.reserve(size_t(writers));
    for (int writer = 0; writer < writers; ++writer)
        threads_.emplace_back([this] { work(); });
}

PictureWriter::~PictureWriter() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        stopping_.store(true, std::memory_order_relaxed);
        queue_.clear();
    }
    work_.notify_all();
    for (std::jthread& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
    for (int descriptor : vendorFolders_) {
        if (descriptor >= 0) ::close(descriptor);
    }
    ::close(pictures_);
}

void PictureWriter::add(PictureJob&& job) {
    if (failed_.load(std::memory_order_relaxed)) {
        std::unique_lock lock(mutex_);
        rethrowFailure(lock);
    }
    pending_.bytes += job.bytes.size();
    pending_.jobs.push_back(std::move(job));
    if (qsizetype(pending_.jobs.size()) >= batchPictures || pending_.bytes >= batchBytes)
        handOver();
}

void PictureWriter::handOver() {
    if (pending_.jobs.empty()) return;
    Batch batch = std::exchange(pending_, Batch{});
    batch.first = handedOver_;
    handedOver_ += qsizetype(batch.jobs.size());
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return queuedBytes_ < maxQueuedBytes || failure_; });
        if (failure_) rethrowFailure(lock);
        queuedBytes_ += batch.bytes;
        queue_.push_back(std::move(batch));
    }
    work_.notify_one();
}

// A failure empties the queue; the batches being written end first, and each earlier one was
// taken before, so that the failure told is the earliest picture's, as one writer would tell.
void PictureWriter::rethrowFailure(std::unique_lock<std::mutex>& lock) {
    done_.wait(lock, [&] { return busy_ == 0; });
    std::rethrow_exception(failure_);
}

std::vector<ListProblem> PictureWriter::finish() {
    handOver();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return queue_.empty() && busy_ == 0; });
    if (failure_) rethrowFailure(lock);
    std::sort(problems_.begin(), problems_.end(),
              [](const Found& one, const Found& other) { return one.picture < other.picture; });
    std::vector<ListProblem> problems;
    problems.reserve(problems_.size());
    for (Found& found : problems_)
        problems.push_back(std::move(found.problem));
    problems_.clear();
    return problems;
}

void PictureWriter::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [&] { return !queue_.empty() || closed_; });
        if (closed_) return;
        Batch batch = std::move(queue_.front());
        queue_.pop_front();
        queuedBytes_ -= batch.bytes;
        ++busy_;
        lock.unlock();
        done_.notify_one();
        std::vector<Found> found;
        std::exception_ptr failure;
        qsizetype failedAt = 0;
        const auto cancelled = [this] { return cancel_ && cancel_->load(); };
        for (qsizetype at = 0; at < qsizetype(batch.jobs.size()) &&
                               !stopping_.load(std::memory_order_relaxed) && !cancelled();
             ++at) {
            PictureJob& job = batch.jobs[size_t(at)];
            try {
                const bool write = job.write && !anyProblem_.load(std::memory_order_relaxed);
                if (std::optional<QString> problem = writeOne(job, write)) {
                    anyProblem_.store(true, std::memory_order_relaxed);
                    job.where.what = std::move(*problem);
                    found.push_back({batch.first + at, std::move(job.where)});
                }
            } catch (const Error& refused) {
                failure = std::make_exception_ptr(
                    Error(listPlace(job.where, lists_) + QStringLiteral(": ") + refused.message()));
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                failedAt = batch.first + at;
                break;
            }
        }
        batch.jobs.clear();
        lock.lock();
        --busy_;
        for (Found& one : found)
            keep(one.picture, std::move(one.problem));
        if (failure && (!failure_ || failedAt < failedPicture_)) {
            failure_ = failure;
            failedPicture_ = failedAt;
            failed_.store(true, std::memory_order_relaxed);
        }
        if (failure_ || cancelled()) {
            queue_.clear();
            queuedBytes_ = 0;
        }
        done_.notify_all();
    }
}

// Keeps the maxListedProblems problems of the earliest pictures, whatever order the writers
// find them in, and counts the rest.
void PictureWriter::keep(qsizetype picture, ListProblem&& problem) {
    problems_.push_back({picture, std::move(problem)});
    if (qsizetype(problems_.size()) <= maxListedProblems) return;
    const auto latest = std::max_element(
        problems_.begin(), problems_.end(),
        [](const Found& one, const Found& other) { return one.picture < other.picture; });
    problems_.erase(latest);
    ++unlisted_;
}

std::optional<QString> PictureWriter::writeOne(const PictureJob& job, bool write) {
    const auto vendor = [&] { return chart::vendorName(job.vendor).toString(); };
    const std::optional<QByteArray> decoded =
        job.base64 ? decodeStrictBase64(job.bytes) : std::optional(job.bytes);
    if (!decoded) return QStringLiteral("The %1 picture's base64 does not decode").arg(vendor());
    try {
        checkPictureHeader(job.fileName, *decoded);
    } catch (const Error& refused) {
        return QStringLiteral("The %1 picture: %2").arg(vendor(), refused.message());
    }
    if (!write) return std::nullopt;
    const int file = ::openat(vendorFolder(job.vendor), QFile::encodeName(job.fileName).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // A picture already there is an earlier row's of the same code, which is a problem told
    // anyway.
    const int failure = errno;
    if (file < 0 && failure == EEXIST) return std::nullopt;
    const auto name = [&] { return QDir(shownFolder_).filePath(vendor() + u'/' + job.fileName); };
    if (file < 0) throw Error(cannotCreateFileMessage(name(), qt_error_string(failure)));
    writeAll(file, *decoded, name);
    return std::nullopt;
}

int PictureWriter::vendorFolder(int vendor) {
    std::lock_guard lock(foldersMutex_);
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
