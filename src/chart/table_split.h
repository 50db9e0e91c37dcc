#pragma once

#include "chart/source_grid.h"

#include <QStringView>

#include <vector>

namespace zephrane {

// The longest line that is handed to the splitter; longer lines are cut.
inline constexpr qsizetype maxSplitLineLength = 4096;

// A line as the splitter takes it: cut to its first maxSplitLineLength units, never between the
// two halves of a surrogate pair.
QStringView splitterLine(QStringView line);

// Cuts a line at every ";" into the texts between them: k semicolons give k + 1 texts.
void splitLine(QStringView line, std::vector<QStringView>& pieces);

// Writes the captions into row 0, then cuts lines 1 to rowBound - 1 of a text whose lines are
// separated by `lineSeparator` into rows 1 to rowBound - 1, from column 0 on; cells beyond a
// line's last piece keep their texts, and a line past the end of the text is empty. Returns the
// rows whose line was cut to the splitter's length.
std::vector<int> splitTextTable(QStringView text, QChar lineSeparator, int rowBound,
                                SourceGrid& grid);

}  // namespace zephrane
