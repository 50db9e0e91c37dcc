#include "chart/markup.h"

#include <algorithm>
#include <limits>

namespace zephrane {

qsizetype writePictureFileName(int number, char16_t* buffer) {
    char16_t digits[12];
    int count = 0;
    for (unsigned rest = unsigned(number); rest > 0 || count < 3; rest /= 10)
        digits[count++] = char16_t(u'0' + rest % 10);
    char16_t* out = std::copy_n(u"image", 5, buffer);
    while (count > 0)
        *out++ = digits[--count];
    out = std::copy_n(u".png", 4, out);
    return out - buffer;
}

QString pictureFileName(int number) {
    char16_t buffer[24];
    return QString(reinterpret_cast<const QChar*>(buffer), writePictureFileName(number, buffer));
}

int nextPictureNumber(int number) {
    ++number;
    if (number == 11186) number = 11187;
    if (number == 11535) number = 11536;
    return number;
}

void markupEmptyCells(SourceGrid& grid, int rowBound) {
    const SourceGrid::Batch batch(grid);
    // Room for every row's names at once: grown a row at a time, the grid's store is copied over
    // and over, which on a chart of a million empty lines costs more than the markup itself.
    const qsizetype rows = qMax(0, rowBound - 1);
    const qsizetype longestName = pictureFileName(std::numeric_limits<int>::max()).size();
    grid.reserve(rowBound,
                 rows * (2 * (1 + grid.columnCount()) + grid.columnCount() * longestName));
    int counter = 1;
    for (int row = 1; row < rowBound; ++row) {
        grid.fillEmptyCells(row, grid.columnCount(), [&counter](char16_t* buffer) {
            const qsizetype length = writePictureFileName(counter, buffer);
            counter = nextPictureNumber(counter);
            return length;
        });
    }
}

}  // namespace zephrane
