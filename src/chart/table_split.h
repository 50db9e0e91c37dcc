#pragma once

#include "chart/source_grid.h"
#include "chart/text_table.h"

#include <QStringView>

#include <functional>
#include <vector>

namespace zephrane {

// The longest line that is handed to the splitter; longer lines are cut.
inline constexpr qsizetype maxSplitLineLength = 4096;

// A line as the splitter takes it: cut to its first maxSplitLineLength units, never between the
// two halves of a surrogate pair.
QStringView splitterLine(QStringView line);

// "Row 12: the line is longer than 4096 characters; the cells after them are left out".
QString lineCutMessage(int row);

// Cuts a line at every ";" into the texts between them: k semicolons give k + 1 texts.
void splitLine(QStringView line, std::vector<QStringView>& pieces);

// The one splitter, for the window and the batch tool alike: lines 1 to rowBound - 1 of a chart,
// each cut to the splitter's length and then at every ";", handed to `visit` with the row's
// number. The rows whose line was cut are added to `cutRows` when it is given.
void splitChartLines(
    ChartLines& lines,
    const std::function<void(int row, const std::vector<QStringView>& pieces)>& visit,
    std::vector<int>* cutRows = nullptr);

// "3. Memo -> StringList": the captions into row 0, then each row's pieces from column 0 on, the
// row holding nothing else, and every row from the row bound on emptied, so that no cell of an
// earlier split stays. Returns the rows whose line was cut.
std::vector<int> splitIntoGrid(ChartLines& lines, SourceGrid& grid);

}  // namespace zephrane
