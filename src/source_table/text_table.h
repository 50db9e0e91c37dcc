#pragma once

#include <QString>

namespace zephrane {

// A chart's text as the text box holds it: its lines joined by "\n", and how many there are
// (an empty text may hold one empty line or none).
struct TextTable {
    QString text;
    qsizetype lineCount = 0;
};

// Cuts decoded text into lines at CR LF, a lone CR and a lone LF; a line break at the very end
// adds no line.
TextTable cutIntoLines(QString text);

// Reads and decodes a chart file into its lines.
TextTable loadTextTable(const QString& path);

}  // namespace zephrane
