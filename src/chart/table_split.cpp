#include "chart/table_split.h"

#include "chart/chart_layout.h"

#include <algorithm>
#include <functional>

namespace zephrane {
namespace {

// Splits lines 1 to rowBound - 1, which `nextLine` gives one at a time; `units` is about how
// long the text is, to make room at once.
std::vector<int> splitLines(int rowBound, SourceGrid& grid, qsizetype units,
                            const std::function<QStringView()>& nextLine) {
    const SourceGrid::Batch batch(grid);
    grid.reserve(rowBound, units + 2 * qsizetype(qMax(rowBound, 0)) * (1 + chart::columnCount));
    const std::vector<QStringView> captions(chart::colz.begin(), chart::colz.end());
    grid.setLeadingCells(0, captions);
    std::vector<QStringView> pieces;
    std::vector<int> cutRows;
    for (int row = 1; row < rowBound; ++row) {
        const QStringView line = nextLine();
        const QStringView taken = splitterLine(line);
        if (taken.size() < line.size()) cutRows.push_back(row);
        splitLine(taken, pieces);
        grid.setLeadingCells(row, pieces);
    }
    return cutRows;
}

}  // namespace

QStringView splitterLine(QStringView line) {
    if (line.size() <= maxSplitLineLength) return line;
    qsizetype end = maxSplitLineLength;
    if (line[end - 1].isHighSurrogate() && line[end].isLowSurrogate()) --end;
    return line.first(end);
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

std::vector<int> splitTextTable(QStringView text, QChar lineSeparator, int rowBound,
                                SourceGrid& grid) {
    // Line 0 is the captions line; walk the text once, line by line.
    const char16_t separator = lineSeparator.unicode();
    const char16_t* const textEnd = text.utf16() + text.size();
    const char16_t* lineStart = std::find(text.utf16(), textEnd, separator);
    return splitLines(rowBound, grid, text.size(), [&] {
        if (lineStart == textEnd) return QStringView();
        ++lineStart;
        const char16_t* lineEnd = std::find(lineStart, textEnd, separator);
        const QStringView line(lineStart, lineEnd - lineStart);
        lineStart = lineEnd;
        return line;
    });
}

}  // namespace zephrane
