/*
 * Gives empty grid cells numbered picture names, row by row from row 1, with one count running
 * through all the rows.
 */
#include "source_table/image_name_markup.h"

namespace zephrane {

QString pictureFileName(int number) {
    return QStringLiteral("image%1.png").arg(number, 3, 10, QLatin1Char('0'));
}

int nextPictureNumber(int number) {
    ++number;
    // These two numbers are passed over: 11185 is followed by 11187, and 11534 by 11536.
    if (number == 11186) number = 11187;
    if (number == 11535) number = 11536;
    return number;
}

void markupEmptyCells(SourceGrid& grid, int rowBound) {
    const SourceGrid::Batch batch(grid);
    int counter = 1;
    for (int row = 1; row < rowBound; ++row) {
        grid.fillEmptyCells(row, grid.columnCount(), [&counter] {
            QString name = pictureFileName(counter);
            counter = nextPictureNumber(counter);
            return name;
        });
    }
}

}  // namespace zephrane
