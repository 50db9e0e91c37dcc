// Any bytes as a chart file: decoded, cut into lines, split into the grid and marked up. The
// window's road (the whole text in the text box, then split and marked up in the grid) and the
// batch tool's (rows split straight from the bytes, a line at a time, and marked up as they are
// walked) must give the same rows and the same cut lines.

#include "chart/chart_layout.h"
#include "chart/chart_rows.h"
#include "chart/markup.h"
#include "chart/table_split.h"
#include "chart/text_table.h"
#include "core/error.h"

#include <cstdint>

namespace {

using namespace zephrane;

std::vector<std::array<QString, chart::columnCount>> rowsOf(const ChartRows& rows) {
    std::vector<std::array<QString, chart::columnCount>> texts;
    rows.forEach([&texts](const ChartRow& row) {
        std::array<QString, chart::columnCount>& cells = texts.emplace_back();
        for (int column = 0; column < chart::columnCount; ++column)
            cells[size_t(column)] = row.cell(column).toString();
    });
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const TextTable table = cutIntoLines(decodeText(bytes));
        const int rowBound = chart::rowBoundOf(table.lineCount);
        SourceGrid window = SourceGrid::forChart();
        window.setRowCount(rowBound);
        ChartLines lines(table.text, table.lineCount);
        const std::vector<int> cutRows = splitIntoGrid(lines, window);
        markupEmptyCells(window, rowBound);

        const ChartFileRows batch(bytes, Markup());
        if (batch.rowBound() != rowBound || batch.cutRows() != cutRows) __builtin_trap();
        if (rowsOf(batch) != rowsOf(GridRows(window, rowBound))) __builtin_trap();
    } catch (const Error&) {
    }
    return 0;
}
