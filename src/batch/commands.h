#pragma once

#include <QString>

#include <cstdio>

namespace zephrane::batch {

// Where a command writes: results to `out`, progress to `progress` (null when quiet).
struct Output {
    std::FILE* out = stdout;
    std::FILE* progress = nullptr;
};

struct GenerateOptions {
    QString chart;
    QString pictures;
    int vendorIndex = 0;
    bool markup = false;
    QString out;
};

// The window's road without the window: decode and split the chart, mark up empty cells when
// asked, generate the export set for the vendor from the picture folder, and save it.
void generate(const GenerateOptions& options, const Output& output);

// Lists a data-packet file's records as tab-separated text with each picture's size and SHA-256.
void dump(const QString& file, const Output& output);

// Loads a data-packet file of either form and saves it in the form the new name chooses.
void convert(const QString& in, const QString& out);

// Writes each record's picture into a folder, named after the record's number.
void extract(const QString& file, const QString& folder, const Output& output);

// A text as dump prints it: null as \N; tab, line breaks and backslash escaped.
QString dumpedText(const QString& text, bool isNull);

}  // namespace zephrane::batch
