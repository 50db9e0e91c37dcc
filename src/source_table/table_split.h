#pragma once

#include "source_table/source_grid.h"

#include <QStringView>

#include <vector>

namespace zephrane {

// The longest line that is handed to the splitter; longer lines are cut.
inline constexpr qsizetype maxSplitLineLength = 4096;

// Cuts a line at every ";" into the texts between them: k semicolons give k + 1 texts.
void splitLine(QStringView line, std::vector<QStringView>& pieces);

// Writes the captions into row 0 and cuts lines 1 to rowBound - 1 of the text into rows 1 to
// rowBound - 1, from column 0 on; cells beyond a line's last piece keep their texts. Lines are
// separated by `lineSeparator`; a line past the end of the text is empty.
void splitTextTable(QStringView text, QChar lineSeparator, int rowBound, SourceGrid& grid);

}  // namespace zephrane
