// Any bytes as a chart file: decoded, cut into lines, split into the grid and marked up.

#include "platform/error/error.h"
#include "platform/text_decoding/text_decoding.h"
#include "source_table/image_name_markup.h"
#include "source_table/table_split.h"
#include "source_table/text_table.h"

#include <QStringDecoder>

#include <cstdint>

namespace {

// Our UTF-8 decoding must agree with Qt's on every unmarked file without a NUL: the same text
// when Qt finds the bytes valid, the Windows-1252 reading when it does not.
void compareWithQt(QByteArrayView bytes) {
    if (bytes.contains('\0') || bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
        bytes.startsWith("\xFE\xFF"))
        return;
    QStringDecoder qt(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                  QStringConverter::Flag::ConvertInitialBom);
    const QString expected = qt.decode(bytes);
    const QString ours = zephrane::decodeText(bytes);
    if (ours != (qt.hasError() ? zephrane::decodeWindows1252(bytes) : expected)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    compareWithQt(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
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
