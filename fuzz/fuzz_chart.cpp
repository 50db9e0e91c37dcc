// Any bytes as a chart file: decoded, cut into lines, split into the grid and marked up. The
// window's road (the whole text in the text box, then split) and the batch tool's (lines decoded
// one at a time straight into the grid) must give the same grid.

#include "chart/chart_layout.h"
#include "chart/markup.h"
#include "chart/table_split.h"
#include "chart/text_table.h"
#include "core/error.h"

#include <cstdint>

namespace {

using namespace zephrane;

SourceGrid emptyGrid() {
    return SourceGrid(chart::columnCount, chart::startRowCount, chart::fixedRows,
                      chart::fixedColumns);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const TextTable table = cutIntoLines(decodeText(bytes));
        const int rowBound = chart::rowBoundOf(table.lineCount);
        SourceGrid window = emptyGrid();
        window.setRowCount(rowBound);
        splitTextTable(table.text, u'\n', rowBound, window);

        ChartLines lines(bytes);
        SourceGrid batch = emptyGrid();
        if (splitChart(lines, batch) != rowBound || batch.rowCount() != window.rowCount())
            __builtin_trap();
        for (int row = 0; row < rowBound; ++row) {
            for (int column = 0; column < chart::columnCount + 2; ++column) {
                if (batch.cellView(column, row) != window.cellView(column, row)) __builtin_trap();
            }
        }
        markupEmptyCells(window, rowBound);
    } catch (const Error&) {
    }
    return 0;
}
