#pragma once

#include "core/value.h"
#include "lists/font_fill.h"
#include "lists/svg_fill.h"
#include "pictures/picture_size.h"
#include "pictures/sprite_sheet.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace zephrane::batch {

// Where a command writes: results to `out`, warnings to `warnings`, progress to `progress`
// (null when quiet).
struct Output {
    std::FILE* out = stdout;
    std::FILE* warnings = stderr;
    std::FILE* progress = nullptr;
};

// A chart and its picture folder, read as the window reads them.
struct ChartSource {
    QString chart;
    QString pictures;
    bool markup = false;  // fill empty cells with numbered picture names first
};

// How much generate tells on `warnings`: its summaries with their row lists shortened or whole,
// or nothing but failures.
enum class Telling { Quiet, Normal, Verbose };

struct GenerateOptions {
    ChartSource source;
    std::vector<int> vendors;  // in vendor order
    QString out;               // holds "{vendor}" when there is more than one vendor
    Telling telling = Telling::Normal;
    PictureSize size;  // the pictures' size; as the files are when its side is 0
};

struct CheckOptions {
    ChartSource source;
    std::vector<int> vendors;  // in vendor order
};

// The window's road without the window, for any number of vendors at once: the chart read once
// and split as the window splits it, its empty cells marked up when asked; then, all or nothing,
// every picture checked and one file per vendor written. Any problem is listed, as check lists
// it, on `warnings`, and then nothing is written; codes and names cut to their fields' widths
// are warnings. A summary per vendor ends it.
void generate(const GenerateOptions& options, const Output& output);

// Checks every picture the chart names for the vendors, and every code and name against its
// field's width, without generating anything. Lists each problem on `out` in row order and a
// summary per vendor on `warnings`; returns the number of problems.
qsizetype check(const CheckOptions& options, const Output& output);

struct ImportOptions {
    QStringList lists;                      // saved list pages, test files and charts, in order
    std::vector<lists::FontSource> fonts;   // --font, a vendor each
    int fontSize = 0;                       // 0: each form's default
    std::vector<lists::SvgSource> svgSets;  // --svg, a vendor each, none a font's
    QString out;                            // the folder to make
    bool quiet = false;
};

// Imports published emoji lists into a new folder with their chart and their pictures, all or
// nothing; shows how far it is on `progress` and ends with a summary on `warnings`.
void importLists(const ImportOptions& options, const Output& output);

// The file that a vendor's records go to: "{vendor}" in the name replaced by the vendor's.
QString outputFileFor(const QString& out, int vendor);

// Lists a data-packet file's records as tab-separated text with each picture's size and SHA-256.
void dump(const QString& file, const Output& output);

// Loads a data-packet file of either form and saves it in the form the new name chooses.
void convert(const QString& in, const QString& out);

// Writes each record's picture into a folder as a new file named after the record's number;
// nothing already in the folder is replaced or written through.
void extract(const QString& file, const QString& folder, const Output& output);

struct SheetCommandOptions {
    QString file;  // the data-packet file
    SheetOptions sheet;
    QString out;    // the sheet's PNG
    QString index;  // the sheet's JSON index
    bool quiet = false;
};

// Draws every record's picture of a data-packet file into one sheet, a record at a time, and
// writes the sheet and its index together, all or nothing; a summary line ends it on `warnings`.
// Fails with SheetTooLarge, before anything is drawn, when the sheet would not fit.
void sheet(const SheetCommandOptions& options, const Output& output);

// A text as dump prints it: null as \N; control characters, backslashes and bytes that are not
// UTF-8 escaped as messages escape them (escapedText), so that a record stays one line.
QString dumpedText(const Value& value);
QString dumpedText(const QString& text, bool isNull);

}  // namespace zephrane::batch
