#pragma once

#include "core/value.h"

#include <QString>

#include <cstdio>
#include <optional>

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

struct GenerateOptions {
    ChartSource source;
    int vendorIndex = 0;
    QString out;
};

struct CheckOptions {
    ChartSource source;
    std::optional<int> vendorIndex;  // every vendor when not given
};

// The window's road without the window: decode and split the chart, mark up empty cells when
// asked, generate the export set for the vendor from the picture folder, and save it. Codes and
// names cut to their fields' widths are reported as warnings.
void generate(const GenerateOptions& options, const Output& output);

// Checks every picture the chart names for each vendor, and every code and name against its
// field's width, without generating anything. Lists each problem on `out` and a summary per
// vendor on `warnings`; returns the number of problems.
qsizetype check(const CheckOptions& options, const Output& output);

// Lists a data-packet file's records as tab-separated text with each picture's size and SHA-256.
void dump(const QString& file, const Output& output);

// Loads a data-packet file of either form and saves it in the form the new name chooses.
void convert(const QString& in, const QString& out);

// Writes each record's picture into a folder as a new file named after the record's number;
// nothing already in the folder is replaced or written through.
void extract(const QString& file, const QString& folder, const Output& output);

// A text as dump prints it: null as \N; control characters, backslashes and bytes that are not
// UTF-8 escaped as messages escape them (escapedText), so that a record stays one line.
QString dumpedText(const Value& value);
QString dumpedText(const QString& text, bool isNull);

}  // namespace zephrane::batch
