#include "source_table/table_split.h"

namespace zephrane {

void splitLine(QStringView line, std::vector<QStringView>& pieces) {
    pieces.clear();
    qsizetype start = 0;
    for (;;) {
        const qsizetype semicolon = line.indexOf(u';', start);
        if (semicolon < 0) break;
        pieces.push_back(line.sliced(start, semicolon - start));
        start = semicolon + 1;
    }
    pieces.push_back(line.sliced(start));
}

namespace {

// A line cut to the splitter's limit, never between the two halves of a surrogate pair.
QStringView limited(QStringView line) {
    if (line.size() <= maxSplitLineLength) return line;
    qsizetype end = maxSplitLineLength;
    if (line[end - 1].isHighSurrogate() && line[end].isLowSurrogate()) --end;
    return line.first(end);
}

}  // namespace

void splitTextTable(QStringView text, QChar lineSeparator, int rowBound, SourceGrid& grid) {
    const SourceGrid::Batch batch(grid);
    const std::vector<QStringView> captions(colz.begin(), colz.end());
    grid.setLeadingCells(0, captions);

    // Line 0 is the captions line; walk the text once, line by line.
    qsizetype lineStart = text.indexOf(lineSeparator);
    lineStart = lineStart < 0 ? text.size() + 1 : lineStart + 1;
    std::vector<QStringView> pieces;
    for (int row = 1; row < rowBound; ++row) {
        QStringView line;
        if (lineStart <= text.size()) {
            qsizetype lineEnd = text.indexOf(lineSeparator, lineStart);
            if (lineEnd < 0) lineEnd = text.size();
            line = text.sliced(lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 1;
        }
        splitLine(limited(line), pieces);
        grid.setLeadingCells(row, pieces);
    }
}

}  // namespace zephrane
