#include "lists/picture_writer.h"

#include "core/error.h"
#include "core/job_control.h"
#include "core/new_file.h"
#include "lists/list_problems.h"
#include "lists/strict_base64.h"
#include "pictures/picture_formats.h"
#include "svg/svg_drawing.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace zephrane::lists {
namespace {

// Enough pictures to keep the writers busy while the reader parses, few enough to be small
// beside the limit on memory.
constexpr qsizetype maxPendingBytes = 8 * 1024 * 1024;
// Pictures are handed to the writers a batch at a time: few enough that the writers start
// early, many enough that the threads meet rarely.
constexpr qsizetype batchPictures = 64;
constexpr qsizetype batchBytes = 512 * 1024;
// Making files in one folder takes the folder's lock in the kernel, so writers past a few wait
// more than they write. Drawing SVG files gains little past it either, and loses much: librsvg
// hands each blur to a thread pool of its own (rayon), on which drawing threads past a few wait
// for each other (the Fluent set's 3,145 files at 72 px here: 11.7 s on one thread, 4.3 s on
// four, 14 s on fifteen).
constexpr int maxWriters = 4;

QString folderMessage(const QString& name, int failure) {
    return QStringLiteral("Cannot create folder \"%1\". %2")
        .arg(quoted(name), qt_error_string(failure));
}

}  // namespace

PictureWriter::PictureWriter(int folder, const QString& shownFolder, const QStringList& lists,
                             const QString& picturesFolder)
    : shownFolder_(QDir(shownFolder).filePath(picturesFolder)),
      lists_(lists),
      stream_(maxPendingBytes, maxWriters) {
    const QByteArray name =
        QFile::encodeName(picturesFolder.isEmpty() ? QStringLiteral(".") : picturesFolder);
    if (!picturesFolder.isEmpty() && ::mkdirat(folder, name.constData(), 0777) != 0)
        throw Error(folderMessage(shownFolder_, errno));
    folders_.pictures =
        ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (folders_.pictures < 0) throw Error(folderMessage(shownFolder_, errno));
}

PictureWriter::Folders::~Folders() {
    for (int descriptor : vendors) {
        if (descriptor >= 0) ::close(descriptor);
    }
    if (pictures >= 0) ::close(pictures);
}

PictureWriter::~PictureWriter() = default;

void PictureWriter::add(PictureJob&& job) {
    pendingBytes_ += job.bytes.size();
    pending_.push_back(std::move(job));
    if (qsizetype(pending_.size()) >= batchPictures || pendingBytes_ >= batchBytes) handOver();
}

void PictureWriter::handOver() {
    if (pending_.empty()) return;
    auto found = std::make_shared<std::vector<ListProblem>>();
    stream_.add(
        [this, found, batch = std::exchange(pending_, {})]() mutable { write(batch, *found); },
        [this, found] {
            for (ListProblem& problem : *found)
                keep(std::move(problem));
        },
        std::exchange(pendingBytes_, 0));
}

std::vector<ListProblem> PictureWriter::finish() {
    handOver();
    stream_.finish();
    return std::exchange(problems_, {});
}

// A batch, on any thread. A failure to write ends it, naming the picture's row.
void PictureWriter::write(std::vector<PictureJob>& batch, std::vector<ListProblem>& found) {
    const JobControl& job = JobControl::current();
    for (PictureJob& picture : batch) {
        job.stopIfRequested();
        try {
            const bool write = picture.write && !anyProblem_.load(std::memory_order_relaxed);
            if (std::optional<QString> problem = writeOne(picture, write)) {
                anyProblem_.store(true, std::memory_order_relaxed);
                picture.where.what = std::move(*problem);
                found.push_back(std::move(picture.where));
            }
        } catch (const Error& refused) {
            throw Error(listPlace(picture.where, lists_) + QStringLiteral(": ") +
                        refused.message());
        }
    }
}

// Keeps the first maxListedProblems problems, as they come back in order, and counts the rest.
void PictureWriter::keep(ListProblem&& problem) {
    if (qsizetype(problems_.size()) < maxListedProblems)
        problems_.push_back(std::move(problem));
    else
        ++unlisted_;
}

std::optional<QString> PictureWriter::writeOne(const PictureJob& job, bool write) {
    const auto vendor = [&] { return chart::vendorName(job.vendor).toString(); };
    std::optional<QByteArray> decoded =
        job.base64 ? decodeStrictBase64(job.bytes) : std::optional(job.bytes);
    if (!decoded) return QStringLiteral("The %1 picture's base64 does not decode").arg(vendor());
    if (job.drawSize > 0) {
        try {
            // A run that fails anyway only checks, so that every document's problem is told.
            if (!write) {
                svg::checkSvg(*decoded, job.drawSize);
                return std::nullopt;
            }
            decoded = svg::svgToPng(*decoded, job.drawSize);
        } catch (const Error& refused) {
            return QStringLiteral("%1 is not drawn: %2").arg(job.source, refused.message());
        }
    }
    try {
        checkPictureFile(job.fileName, *decoded);
    } catch (const Error& refused) {
        return (job.source.isEmpty() ? QStringLiteral("The %1 picture").arg(vendor())
                                     : job.source) +
               QStringLiteral(": ") + refused.message();
    }
    if (!write) return std::nullopt;
    try {
        writeNewFile(vendorFolder(job.vendor), QFile::encodeName(job.fileName), *decoded,
                     QDir(shownFolder_).filePath(vendor() + u'/' + job.fileName));
    } catch (const NewFile::NameTaken&) {
        // A picture already there is an earlier row's of the same code, which is a problem
        // told anyway.
    }
    return std::nullopt;
}

int PictureWriter::vendorFolder(int vendor) {
    const std::lock_guard lock(mutex_);
    int& descriptor = folders_.vendors[size_t(vendor)];
    if (descriptor >= 0) return descriptor;
    const QByteArray name = chart::vendorName(vendor).toString().toUtf8();
    if (::mkdirat(folders_.pictures, name.constData(), 0777) != 0)
        throw Error(folderMessage(QDir(shownFolder_).filePath(QString::fromUtf8(name)), errno));
    descriptor = ::openat(folders_.pictures, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        throw Error(folderMessage(QDir(shownFolder_).filePath(QString::fromUtf8(name)), errno));
    return descriptor;
}

}  // namespace zephrane::lists
