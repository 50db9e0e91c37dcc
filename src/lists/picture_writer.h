#pragma once

#include "chart/chart_layout.h"
#include "lists/list_row.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zephrane::lists {

// A picture of a list row, to be written as a file.
struct PictureJob {
    int vendor = 0;
    QString fileName;  // in the vendor's folder
    QByteArray bytes;
    bool base64 = true;  // as a page embeds it; false: a font's PNG as it is written
    bool write = true;   // false: checked only, as the import fails anyway
    ListProblem where;   // its list, line and №
};

// Decodes, checks and writes the pictures of the rows read, on threads of their own, so that
// reading the lists and writing their thousands of small files share the work between cores.
// The base64 is decoded strictly, the picture's header read by the program's picture reader,
// and the bytes written into <pictures folder>/<Vendor>/ as a new file. Each picture is a
// file of its own and needs nothing of any other, so the writers share them out freely; the
// problems are kept and given in the order the pictures were handed over, as one writer would.
// Pictures are handed over in batches, so that the threads meet once a batch rather than several
// times a picture, and wait in a queue of bounded size, so that memory stays the same
// however large the lists are. Once any problem is found, pictures are still checked but no
// longer written.
class PictureWriter {
  public:
    // Writes into the folder `picturesFolder` that it makes inside the open folder `folder`, or
    // into `folder` itself when that is empty. A failure to write names the file inside
    // `shownFolder`, the folder the user asked for, and the row of `lists` the picture is of.
    // Once `cancel` is set, the writers stop after the picture each is on and drop the rest, so
    // that a cancelled run ends at once however many pictures wait.
    PictureWriter(int folder, const QString& shownFolder, const QStringList& lists,
                  const QString& picturesFolder, const std::atomic<bool>* cancel);
    // Stops the threads; pictures still waiting are dropped.
    ~PictureWriter();
    PictureWriter(const PictureWriter&) = delete;
    PictureWriter& operator=(const PictureWriter&) = delete;

    // Hands a picture over; waits while the queue is full. Called from one thread only.
    void add(PictureJob&& job);
    // Waits until every picture is done, or dropped when cancelled; gives the problems found.
    // Rethrows a failure to write, the earliest handed over when several failed.
    std::vector<ListProblem> finish();
    // The problems found beyond the first maxListedProblems, which finish does not give.
    qsizetype unlistedProblems() const { return unlisted_; }

  private:
    struct Batch {
        qsizetype first = 0;  // the number of its first picture, counted from 0
        qsizetype bytes = 0;
        std::vector<PictureJob> jobs;
    };
    struct Found {
        qsizetype picture = 0;
        ListProblem problem;
    };
    void handOver();
    [[noreturn]] void rethrowFailure(std::unique_lock<std::mutex>& lock);
    void work();
    // The problem of a picture that is not sound; throws an Error when it cannot be written.
    std::optional<QString> writeOne(const PictureJob& job, bool write);
    void keep(qsizetype picture, ListProblem&& problem);
    int vendorFolder(int vendor);

    QString shownFolder_;
    QStringList lists_;
    int pictures_ = -1;
    Batch pending_;  // the caller's, handed over when full
    qsizetype handedOver_ = 0;
    std::mutex foldersMutex_;
    std::array<int, chart::vendorCount> vendorFolders_;
    std::mutex mutex_;
    std::condition_variable work_;  // a batch is waiting, or the writers are to stop
    std::condition_variable done_;  // there is room in the queue, or a batch is done
    std::deque<Batch> queue_;
    qsizetype queuedBytes_ = 0;
    int busy_ = 0;
    bool closed_ = false;
    std::atomic<bool> stopping_ = false;  // closed_, seen between the pictures of a batch
    const std::atomic<bool>* cancel_;
    std::atomic<bool> anyProblem_ = false;
    std::vector<Found> problems_;  // the maxListedProblems earliest
    qsizetype unlisted_ = 0;
    std::exception_ptr failure_;
    qsizetype failedPicture_ = 0;
    std::atomic<bool> failed_ = false;
    std::vector<std::jthread> threads_;
};

}  // namespace zephrane::lists
