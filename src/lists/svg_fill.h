#pragma once

#include "lists/font_fill.h"
#include "lists/list_row.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zephrane::lists {

// The drawing size of SVG files when none is asked.
inline constexpr int defaultSvgSize = 72;

// A folder of SVG files, as a vendor publishes them, that gives one vendor's pictures.
struct SvgSource {
    int vendor = 0;
    QString folder;
    QStringList files;  // the folder's files to take, by name; empty: all of them
};

// What one folder gave.
struct SvgTally {
    SvgSource source;
    bool byName = false;  // its files named by the emoji's name, not its code
    int size = 0;
    qsizetype pictures = 0;
    qsizetype filesOfNoRow = 0;  // known once finished
};

// Fills each SVG folder's vendor cell of the rows that their lists left open (no picture, no
// text of a chart's own) with the folder's file for the row: its bytes, to be drawn and written
// under the row's code, or the no-picture marker. A folder is read by code when most of its SVG
// files' names spell a code (fileCodeSpelling), and by name otherwise (nameSpellings). A file
// that two rows find, or a row that finds two files, is a problem naming both.
class SvgFill {
  public:
    // Lists every folder; fails with an Error naming one that is not there or not readable, a
    // file chosen that it does not hold, or two folders given for one vendor. `size`: the
    // drawing size, 0 for the default.
    SvgFill(const std::vector<SvgSource>& sources, int size);
    ~SvgFill();
    SvgFill(const SvgFill&) = delete;
    SvgFill& operator=(const SvgFill&) = delete;

    bool isEmpty() const { return folders_.empty(); }
    int size() const { return size_; }
    // Gives the row's cells, the SVG bytes in `drawn` and the file's name in `drawnFrom`.
    void fill(ListRow& row, int list, const ListListener& listener);
    // Once every row is filled: counts the files of no row.
    void finish();
    std::vector<SvgTally> tallies() const;

    struct Folder;

  private:
    std::vector<std::unique_ptr<Folder>> folders_;
    int size_ = 0;
};

// Fails with an Error when a font and an SVG folder are given for one vendor.
void refuseSharedVendors(const std::vector<FontSource>& fonts, const std::vector<SvgSource>& svgs);

// Whether a folder, or files chosen together, are an SVG set rather than pictures: SVG files
// and no file of a picture format, nor a vendor's folder.
bool isSvgSet(const QStringList& chosen);

// A line per folder: "Twtr from twemoji/ (SVG, 72 px): 3,655 pictures; 68 files of no row".
QStringList svgSummaryLines(const std::vector<SvgTally>& tallies);

}  // namespace zephrane::lists
