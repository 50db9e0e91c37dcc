/*
 * Fills a grid from chart text in one forward pass: the captions go into row 0, then each further
 * line is found by its separator, cut to the length limit, split at semicolons and written to its
 * row. The pieces are views into the text, so splitting copies no characters, and one vector of
 * pieces is reused for every line.
 */
#include "source_table/table_split.h"

#include "source_table/chart_layout.h"

namespace zephrane {
namespace {

// A line cut to the splitter's limit, never between the two halves of a surrogate pair.
QStringView limited(QStringView line) {
    if (line.size() <= maxSplitLineLength) return line;
    qsizetype end = maxSplitLineLength;
    // Reading line[end] is in range because the line is longer than the limit. A pair at indices
    // 4095 and 4096 moves the cut back to 4095 units.
    if (line[end - 1].isHighSurrogate() && line[end].isLowSurrogate()) --end;
    return line.first(end);
}

}  // namespace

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

void splitTextTable(QStringView text, QChar lineSeparator, int rowBound, SourceGrid& grid) {
    const SourceGrid::Batch batch(grid);
    grid.reserve(rowBound, text.size() + 2 * qsizetype(qMax(rowBound, 0)) * (1 + chart::colz.size()));
    const std::vector<QStringView> captions(chart::colz.begin(), chart::colz.end());
    grid.setLeadingCells(0, captions);

    // Line 0 is the captions line; walk the text once, line by line.
    const char16_t separator = lineSeparator.unicode();
    const char16_t* const textEnd = text.utf16() + text.size();
    const char16_t* lineStart = std::find(text.utf16(), textEnd, separator);
    std::vector<QStringView> pieces;
    for (int row = 1; row < rowBound; ++row) {
        QStringView line;
        // Here lineStart rests on the separator that ended the line before, or on textEnd once the
        // text is used up; from then on a row gets one empty piece.
        if (lineStart != textEnd) {
            ++lineStart;
            const char16_t* lineEnd = std::find(lineStart, textEnd, separator);
            line = QStringView(lineStart, lineEnd - lineStart);
            lineStart = lineEnd;
        }
        splitLine(limited(line), pieces);
        grid.setLeadingCells(row, pieces);
    }
}

}  // namespace zephrane
