#pragma once

#include "chart/chart_layout.h"
#include "lists/font_fill.h"
#include "lists/list_kind.h"
#include "lists/svg_fill.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace zephrane::lists {

struct ImportRequest {
    QStringList lists;  // saved pages, test files and charts, in the order their rows go in
    QString out;        // the folder to make; nothing may be there yet
    // Colour emoji fonts that fill the cells their lists leave open; a vendor's several files
    // are one font.
    std::vector<FontSource> fonts;
    int fontSize = 0;  // the strike or drawing size; 0: each form's default
    // Folders of SVG files, at most one a vendor and none for a font's vendor, that fill the
    // cells their lists leave open, drawn `svgSize` pixels on the longer side (0: the default).
    std::vector<SvgSource> svgSets;
    int svgSize = 0;
};

// What one list gave.
struct ListTally {
    QString path;
    ListKind kind = ListKind::Neither;
    qsizetype rows = 0;
    std::array<qsizetype, chart::vendorCount> pictures{};
    qsizetype leftOut = 0;  // a test file's lines of other statuses
};

struct ImportSummary {
    std::vector<ListTally> lists;
    qsizetype rows = 0;
    std::array<qsizetype, chart::vendorCount> pictures{};  // the lists' and the fonts'
    std::vector<FontTally> fonts;
    std::vector<SvgTally> svgSets;
    QString chart;          // <out>/chart.csv
    QString pictureFolder;  // <out>/pictures, a folder per vendor with pictures
};

// Imports published emoji lists, saved full-list pages, test files and charts of this program's
// own form alike, into a new folder: `chart.csv`, the chart of every list's rows in their order,
// and `pictures/<Vendor>/<code>.png`, each picture's bytes as the page embeds them, or as a
// font or an SVG file gives them for the cells its list left open (see FontFill, SvgFill); the
// SVG files are drawn on every core. All or nothing:
// the folder is written under another name beside `out` and renamed into place at the end;
// when any list has a problem, every problem is listed, with its list, line and №, in the
// message of the Error thrown, and nothing is left. A folder already at `out` is refused, and
// so, at the end, is a font whose file changed since it was read. Tells the current job how far it
// is in the bytes of the list being read ("Reading page.html: 1,234 emoji"), and throws Cancelled,
// leaving nothing, when the job is to stop. Runs on the calling thread and the pool's (the
// fonts' drawing, the pictures' writer), all ended before it returns; may be called from any
// thread.
ImportSummary importLists(const ImportRequest& request);

// What an import did, a line per list, a line per font and SVG folder, and one for them all:
// "Imported 3,953 emoji: Appl 3,783 pictures, Goog 3,786, ...".
QStringList importSummaryLines(const ImportSummary& summary);

}  // namespace zephrane::lists
