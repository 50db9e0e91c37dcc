/*
 * Turns a chart's lines into rows of cells: splitIntoGrid drives splitChartLines, which cuts each
 * line to length, splits it and hands the pieces on at once. The pieces are views, not copies, so
 * a visitor must use them before the next line is read.
 */
#include "chart/table_split.h"

#include "chart/chart_layout.h"

namespace zephrane {
QStringView splitterLine(QStringView line) {
    if (line.size() <= maxSplitLineLength) return line;
    qsizetype end = maxSplitLineLength;
    // The line is longer than end here, so line[end] exists. A pair at units 4095 and 4096
    // straddles the cut, which then moves to 4095.
    if (line[end - 1].isHighSurrogate() && line[end].isLowSurrogate()) --end;
    return line.first(end);
}

QString lineCutMessage(int row) {
    return QStringLiteral(
               "Row %1: the line is longer than %2 characters; the cells after them "
               "are left out")
        .arg(row)
        .arg(maxSplitLineLength);
}

void splitLine(QStringView line, std::vector<QStringView>& pieces) {
    pieces.clear();
    const char16_t* const begin = line.utf16();
    const char16_t* const end = begin + line.size();
    const char16_t* start = begin;
    for (const char16_t* at = begin; at != end; ++at) {
        if (*at != u';') continue;
        pieces.emplace_back(start, at - start);
        start = at + 1;
    }
    pieces.emplace_back(start, end - start);
}

void splitChartLines(
    ChartLines& lines,
    const std::function<void(int row, const std::vector<QStringView>& pieces)>& visit,
    std::vector<int>* cutRows) {
    const int rowBound = chart::rowBoundOf(lines.lineCount());
    std::vector<QStringView> pieces;
    lines.rewind();
    lines.next(0);  // the captions line is never a row
    for (int row = 1; row < rowBound; ++row) {
        // One unit past the limit is enough to show that the line is too long and whether the cut
        // would split a pair.
        const QStringView line = lines.next(maxSplitLineLength + 1);
        const QStringView taken = splitterLine(line);
        if (cutRows && taken.size() < line.size()) cutRows->push_back(row);
        splitLine(taken, pieces);
        visit(row, pieces);
    }
}

std::vector<int> splitIntoGrid(ChartLines& lines, SourceGrid& grid) {
    const int rowBound = chart::rowBoundOf(lines.lineCount());
    const SourceGrid::Batch batch(grid);
    // Besides its text, a row of n cells stores 1 + n numbers of two units each.
    grid.reserve(rowBound,
                 lines.units() + 2 * qsizetype(qMax(rowBound, 0)) * (1 + chart::columnCount));
    const std::vector<QStringView> captions(chart::colz.begin(), chart::colz.end());
    grid.setRow(0, captions);
    std::vector<int> cutRows;
    splitChartLines(
        lines, [&](int row, const std::vector<QStringView>& pieces) { grid.setRow(row, pieces); },
        &cutRows);
    // Row 0 keeps its captions even when the bound is below 1.
    grid.clearRowsFrom(qMax(rowBound, 1));
    return cutRows;
}

}  // namespace zephrane
