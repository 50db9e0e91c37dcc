// Any bytes as a chart file: decoded, cut into lines, split into the grid and marked up.

#include "platform/error/error.h"
#include "platform/text_decoding/text_decoding.h"
#include "source_table/image_name_markup.h"
#include "source_table/table_split.h"
#include "source_table/text_table.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const zephrane::TextTable table = zephrane::cutIntoLines(zephrane::decodeText(
            QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size))));
        const int rowBound = int(table.lineCount) - 1;
        zephrane::SourceGrid grid(10, 7, 1, 1);
        grid.setRowCount(rowBound);
        zephrane::splitTextTable(table.text, u'\n', rowBound, grid);
        zephrane::markupEmptyCells(grid, rowBound);
    } catch (const zephrane::Error&) {
    }
    return 0;
}
