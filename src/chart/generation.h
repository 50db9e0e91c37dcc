#pragma once

#include "chart/chart_rows.h"
#include "core/value.h"
#include "pictures/picture_folder.h"
#include "pictures/picture_size.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace zephrane {

// What keeps a vendor cell's picture from a record, as check and generation list it.
struct PictureProblem {
    int row = 0;
    int vendor = 0;
    QString picture;  // the cell's text
    QString problem;
};

// What a walk over a chart's vendor cells finds, told as it is found: row by row, and within a
// row a code or name longer than its field first, then the vendors' problems in vendor order.
// The walk tells the current job how far it is, in rows, and stops when the job is to.
struct ChartListener {
    std::function<void(const PictureProblem&)> problem;
    std::function<void(int row, int field)> longValue;  // codeField or nameField
};

// The counts for one vendor of a walk.
struct VendorTally {
    int vendor = 0;
    qsizetype withPicture = 0;
    std::vector<int> rowsWithoutPicture;  // rows whose cell holds a no-picture marker
    qsizetype problems = 0;
};

// Reads and decodes every picture that the vendors' columns name (each file once, on every
// core), and holds every code and name against its field, without making records.
std::vector<VendorTally> checkChart(const ChartRows& rows, const PictureFolder& folder,
                                    const std::vector<int>& vendors, const ChartListener& listener);

// The records of one vendor: one per row whose cell names a picture, in row order.
struct VendorRecords {
    VendorTally tally;
    std::vector<Record> records;
};

// Generation, all or nothing: every picture that the vendors' columns name is read and decoded
// first; if any is missing, unreadable or not a picture, every problem is told and nothing is
// returned. Otherwise each vendor gets one record per row whose cell names a picture: `No` the
// row number, `Code` and `Name` the row's cells (a value too long for its field is cut and told),
// `Image` the picture's bytes, shared by every record that embeds the same file. At a `size`,
// each picture that does not keep its size is scaled as it is read and embedded as PNG (see
// pictureFileAtSize); one that keeps it is embedded byte for byte.
std::optional<std::vector<VendorRecords>> generateRecords(const ChartRows& rows,
                                                          const PictureFolder& folder,
                                                          const std::vector<int>& vendors,
                                                          const ChartListener& listener,
                                                          const PictureSize& size = {});

// How long a summary's list of rows may be.
enum class RowList { Shortened, Whole };

// "Goog: 3786 records, 167 rows without a picture: 3, 17, 20-25, … and 312 more rows".
QString generationSummary(const VendorTally& tally, RowList length);

// "Goog: 3953 rows with a picture, 0 without, 2 problems".
QString checkSummary(const VendorTally& tally);

// A code or name cut to its field as a line of the log: "Row 12: Name cut to 160 bytes".
QString cutValueLine(int row, int field);

// A problem as a line of the log: "Row 12, Goog, "image003.png": missing file".
QString describeProblem(const PictureProblem& problem);

}  // namespace zephrane
