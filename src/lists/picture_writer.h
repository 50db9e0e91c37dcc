#pragma once

#include "chart/chart_layout.h"
#include "lists/list_row.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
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

// Decodes, checks and writes the pictures of the rows read, on a thread of its own, so that
// reading the page and writing its thousands of small files share the work between two
// cores. The base64 is decoded strictly, the picture's header read by the program's picture
// reader, and the bytes written into <pictures folder>/<Vendor>/ as a new file. Pictures
// wait in a queue of bounded size, so that memory stays the same however large the lists are.
// Once any problem is found, pictures are still checked but no longer written.
class PictureWriter {
  public:
    // Writes into the folder `picturesFolder` that it makes inside the open folder `folder`, or
    // into `folder` itself when that is empty. A failure to write names the file inside
    // `shownFolder`, the folder the user asked for, and the row of `lists` the picture is of.
    PictureWriter(int folder, const QString& shownFolder, const QStringList& lists,
                  const QString& picturesFolder);
    // Stops the thread; pictures still waiting are dropped.
    ~PictureWriter();
    PictureWriter(const PictureWriter&) = delete;
    PictureWriter& operator=(const PictureWriter&) = delete;

    // Hands a picture over; waits while the queue is full.
    void add(PictureJob&& job);
    // Waits until every picture is done; gives the problems found. Rethrows a failure to write.
    std::vector<ListProblem> finish();
    // The problems found beyond the first maxListedProblems, which finish does not give.
    qsizetype unlistedProblems() const { return unlisted_; }

  private:
    void work();
    void writeOne(const PictureJob& job);
    int vendorFolder(int vendor);

    QString shownFolder_;
    QStringList lists_;
    int pictures_ = -1;
    std::array<int, chart::vendorCount> vendorFolders_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<PictureJob> queue_;
    qsizetype queuedBytes_ = 0;
    bool closed_ = false;
    bool busy_ = false;
    std::vector<ListProblem> problems_;
    qsizetype unlisted_ = 0;
    std::exception_ptr failure_;
    std::jthread thread_;
};

}  // namespace zephrane::lists
