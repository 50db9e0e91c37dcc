#include "chart/named_pictures.h"

#include "core/file_reader.h"
#include "core/job_control.h"
#include "pictures/picture_formats.h"

#include <atomic>
#include <optional>
#include <thread>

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
        if (size.side == 0)
            checkPicture(name, verdict.bytes);
        else
            verdict.bytes = pictureFileAtSize(name, verdict.bytes, size);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& failure) {
        return {{}, QStringLiteral("not a picture: ") + messageOf(failure)};
    }
    return verdict;
}

}  // namespace

NamedPictures::NamedPictures(const PictureFolder& folder, bool keepBytes, const PictureSize& size)
    : folder_(folder), keepBytes_(keepBytes), size_(size) {}

void NamedPictures::check(const std::vector<QString>& names, const CheckProgress& progress) {
    problems_.clear();
    std::vector<QString> unknown;
    for (const QString& name : names) {
        if (!sound_.contains(name) && !problems_.contains(name)) {
            problems_.insert(name, QString());
            unknown.push_back(name);
        }
    }
    // Each thread holds one picture at a time, within the decoders' limits.
    std::vector<Verdict> verdicts(unknown.size());
    std::atomic<size_t> next = 0;
    std::atomic<size_t> checked = 0;
    std::atomic<bool> cancelled = false;
    // The helpers work for the job that asked: its Cancel stops them too.
    JobControl* const job = JobScope::current();
    auto work = [&] {
        const JobScope scope(job);
        for (size_t index; !cancelled && (index = next++) < unknown.size();) {
            try {
                verdicts[index] = verdictOn(folder_, unknown[index], size_);
                if (progress) progress(++checked, unknown.size());
            } catch (const Cancelled&) {
                cancelled = true;
                return;
            } catch (const std::exception& failure) {
                verdicts[index] = {{}, messageOf(failure)};
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned helper = 1; helper < cores && helper < unknown.size(); ++helper)
            helpers.emplace_back(work);
        work();
    }
    if (cancelled) throw Cancelled();
    for (size_t index = 0; index < unknown.size(); ++index) {
        if (!verdicts[index].problem.isEmpty()) {
            problems_[unknown[index]] = verdicts[index].problem;
        } else {
            problems_.remove(unknown[index]);
            sound_.insert(unknown[index], keepBytes_ ? verdicts[index].bytes : QByteArray());
        }
    }
}

}  // namespace zephrane
