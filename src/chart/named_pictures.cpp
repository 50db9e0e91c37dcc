/*
 * Checks pictures by name on several threads and remembers the outcome. The calling thread lists
 * the names not known to be sound, the workers write one verdict each, and the calling thread then
 * sorts these into the two hashes, which therefore need no lock.
 */
#include "chart/named_pictures.h"

#include "core/file_reader.h"
#include "core/job_control.h"
#include "pictures/picture_formats.h"

#include "core/parallel_work.h"

#include <atomic>
#include <optional>

namespace zephrane {
namespace {

struct Verdict {
    QByteArray bytes;  // the picture, when sound
    QString problem;
};

Verdict verdictOn(const PictureFolder& folder, const QString& name, const PictureSize& size) {
    Verdict verdict;
    try {
        if (!namesPictureFile(folder.pathOf(name))) return {{}, QStringLiteral("no picture name")};
        verdict.bytes = folder.read(name);
    } catch (const OutsideFolderError&) {
        return {{}, QStringLiteral("leads outside the picture folder")};
    } catch (const FileError& failure) {
        return {{},
                failure.isMissing() ? missingFileProblem
                                    : QStringLiteral("not readable: ") + failure.reason()};
    }
    try {
        // With side 0 the bytes stay as read; otherwise the scaled file replaces them.
        if (size.side == 0)
            checkPicture(name, verdict.bytes);
        else
            verdict.bytes = pictureFileAtSize(name, verdict.bytes, size);
    } catch (const Cancelled&) {
        // A stop says nothing about the picture, so it must not become a problem text.
        throw;
    } catch (const std::exception& failure) {
        return {{}, QStringLiteral("not a picture: ") + messageOf(failure)};
    }
    return verdict;
}

}  // namespace

// Only a reference to the folder is kept, so the folder must outlive this object.
NamedPictures::NamedPictures(const PictureFolder& folder, bool keepBytes, const PictureSize& size)
    : folder_(folder), keepBytes_(keepBytes), size_(size) {}

void NamedPictures::check(const std::vector<QString>& names, const ProgressSpan& span) {
    // Names that failed earlier are thus read again when asked for, while sound ones are not.
    problems_.clear();
    std::vector<QString> unknown;
    for (const QString& name : names) {
        if (!sound_.contains(name) && !problems_.contains(name)) {
            // The empty entry marks the name as listed, so a duplicate is read once.
            problems_.insert(name, QString());
            unknown.push_back(name);
        }
    }
    // Each thread holds one picture at a time, within the decoders' limits.
    std::vector<Verdict> verdicts(unknown.size());
    std::atomic<qint64> checked = 0;
    const auto of = qint64(unknown.size());
    JobControl& job = JobControl::current();
    parallelFor(qsizetype(unknown.size()), [&](qsizetype index) {
        try {
            verdicts[size_t(index)] = verdictOn(folder_, unknown[size_t(index)], size_);
        } catch (const Cancelled&) {
            throw;
        } catch (const std::exception& failure) {
            verdicts[size_t(index)] = {{}, messageOf(failure)};
        }
        // With from 100, to 200 and four pictures, the first one done reports 100 + 100 * 1 / 4 =
        // 125.
        if (span.total > 0)
            job.report(span.from + (span.to - span.from) * ++checked / of, span.total);
    });
    for (size_t index = 0; index < unknown.size(); ++index) {
        if (!verdicts[index].problem.isEmpty()) {
            problems_[unknown[index]] = verdicts[index].problem;
        } else {
            // Drops the placeholder, so a name is never in both hashes.
            problems_.remove(unknown[index]);
            sound_.insert(unknown[index], keepBytes_ ? verdicts[index].bytes : QByteArray());
        }
    }
}

}  // namespace zephrane
