#include "chart/markup.h"

namespace zephrane {
namespace {

// Written in place: markup names millions of cells of a large chart.
void appendPictureFileName(int number, QString& names) {
    char16_t digits[12];
    int count = 0;
    for (unsigned rest = unsigned(number); rest > 0 || count < 3; rest /= 10)
        digits[count++] = char16_t(u'0' + rest % 10);
    names.append(u"image");
    while (count > 0)
        names.append(QChar(digits[--count]));
    names.append(u".png");
}

}  // namespace

QString pictureFileName(int number) {
    QString name;
    appendPictureFileName(number, name);
    return name;
}

int nextPictureNumber(int number) {
    ++number;
    if (number == 11186) number = 11187;
    if (number == 11535) number = 11536;
    return number;
}

void Markup::appendNextName(QString& names) {
    appendPictureFileName(counter_, names);
    counter_ = nextPictureNumber(counter_);
}

void markupEmptyCells(SourceGrid& grid, int rowBound) {
    const SourceGrid::Batch batch(grid);
    Markup markup;
    for (int row = 1; row < rowBound; ++row) {
        grid.fillEmptyCells(row, grid.columnCount(),
                            [&markup](int, QString& names) { markup.appendNextName(names); });
    }
}

}  // namespace zephrane
