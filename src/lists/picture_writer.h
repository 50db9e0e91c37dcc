#pragma once

#include "chart/chart_layout.h"
#include "core/parallel_work.h"
#include "lists/list_row.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace zephrane::lists {

// A picture of a list row, to be written as a file.
struct PictureJob {
    int vendor = 0;
    QString fileName;  // in the vendor's folder
    QByteArray bytes;
    bool base64 = true;  // as a page embeds it; false: a font's PNG as it is written
    // Where `bytes` are an SVG document: the size it is drawn at; 0 for a PNG.
    int drawSize = 0;
    bool write = true;  // false: checked only, as the import fails anyway
    ListProblem where;  // its list, line and №
    // What a problem of the picture calls it, for a drawn one's: "The Goog font "a.ttf", glyph
    // 12", "The Twtr SVG file "1f600.svg""; empty: "The Goog picture", a page's.
    QString source;
};

// Decodes, checks and writes the pictures of the rows read, on the pool's threads beside the
// reading, so that reading the lists and writing their thousands of small files share the work
// between cores. An SVG document is drawn into a PNG there. The base64 is decoded strictly, the
// picture checked as check and generate will read it (checkPictureFile), and the bytes written
// into <pictures folder>/<Vendor>/ as a new file. Each picture is a file of its own and needs
// nothing of any other, so the pictures are handed over in batches and drawn and written on any
// thread; their problems are taken back in the order the pictures were handed over, as one
// writer would tell them. Once any problem is found, pictures are still checked but no longer
// written. The current job's stop ends the writing after the picture each thread is on.
class PictureWriter {
  public:
    // Writes into the folder `picturesFolder` that it makes inside the open folder `folder`, or
    // into `folder` itself when that is empty. A failure to write names the file inside
    // `shownFolder`, the folder the user asked for, and the row of `lists` the picture is of.
    PictureWriter(int folder, const QString& shownFolder, const QStringList& lists,
                  const QString& picturesFolder);
    // Pictures still waiting are dropped; those in hand are done first.
    ~PictureWriter();
    PictureWriter(const PictureWriter&) = delete;
    PictureWriter& operator=(const PictureWriter&) = delete;

    // Hands a picture over. Called from one thread only, which the problems are kept on.
    void add(PictureJob&& job);
    // Waits until every picture is done; gives the problems found. Rethrows a failure to write,
    // the earliest handed over when several failed.
    std::vector<ListProblem> finish();
    // The problems found beyond the first maxListedProblems, which finish does not give.
    qsizetype unlistedProblems() const { return unlisted_; }
    // The run fails anyway: no picture handed over, or waiting, is written or drawn any more,
    // only checked (an SVG document was checked as it was read). From any thread.
    void stopWriting() { anyProblem_.store(true, std::memory_order_relaxed); }

  private:
    void handOver();
    void write(std::vector<PictureJob>& batch, std::vector<ListProblem>& found);
    // The problem of a picture that is not sound; throws an Error when it cannot be written.
    std::optional<QString> writeOne(const PictureJob& job, bool write);
    void keep(ListProblem&& problem);
    int vendorFolder(int vendor);

    // The folders written into, open, closed once the stream has ended.
    struct Folders {
        Folders() { vendors.fill(-1); }
        ~Folders();
        int pictures = -1;
        std::array<int, chart::vendorCount> vendors;
    };

    QString shownFolder_;
    QStringList lists_;
    Folders folders_;
    std::vector<PictureJob> pending_;  // the caller's, handed over when full
    qsizetype pendingBytes_ = 0;
    std::mutex mutex_;  // the vendors' folders
    std::atomic<bool> anyProblem_ = false;
    std::vector<ListProblem> problems_;  // the maxListedProblems earliest, taken back in order
    qsizetype unlisted_ = 0;
    // Last, so that the pictures in hand are done before the rest goes.
    OrderedWork stream_;
};

}  // namespace zephrane::lists
