#include "chart/markup.h"

#include <limits>

namespace zephrane {
namespace {

// Written in place, in one append: markup names millions of cells of a large chart.
void appendPictureFileName(int number, QString& names) {
    char16_t name[24] = u"image";
    char16_t* end = name + 5;
    char16_t digits[12];
    int count = 0;
    for (unsigned rest = unsigned(number); rest > 0 || count < 3; rest /= 10)
        digits[count++] = char16_t(u'0' + rest % 10);
    while (count > 0)
        *end++ = digits[--count];
    for (char16_t c : u".png")
        *end++ = c;
    names.append(reinterpret_cast<const QChar*>(name), end - name - 1);  // without the final NUL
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

void Markup::appendNextName(int column, QStringView code, QString& names) {
    const int vendor = column - chart::firstVendorColumn;
    const CodeFolder* folder =
        vendor >= 0 && vendor < chart::vendorCount ? codeFolders_.forVendor(vendor) : nullptr;
    if (!folder) {
        appendPictureFileName(counter_, names);
    } else if (const std::optional<QString> picture = folder->pictureFor(code)) {
        names.append(*picture);
        ++tallies_[size_t(vendor)].foundByCode;
    } else {
        names.append(u'\u2014');
        ++tallies_[size_t(vendor)].notFound;
    }
    counter_ = nextPictureNumber(counter_);
}

Markup markupEmptyCells(SourceGrid& grid, int rowBound, Markup markup) {
    const SourceGrid::Batch batch(grid);
    // Room for every row's numbered names at once: grown a row at a time, the grid's store is
    // copied over and over, which on a chart of a million empty lines costs more than the markup.
    const qsizetype rows = qMax(0, rowBound - 1);
    const qsizetype longestName = pictureFileName(std::numeric_limits<int>::max()).size();
    grid.reserve(rowBound,
                 rows * (2 * (1 + grid.columnCount()) + grid.columnCount() * longestName));
    for (int row = 1; row < rowBound; ++row) {
        // The code as the row held it before markup (an empty code cell is named like the rest);
        // the row changes only once all its names are written.
        const QStringView code = grid.cellView(chart::codeColumn, row);
        grid.fillEmptyCells(row, grid.columnCount(), [&](int column, QString& names) {
            markup.appendNextName(column, code, names);
        });
    }
    return markup;
}

QStringList markupSummary(const Markup& markup, const CodeFolders& folders) {
    QStringList lines;
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
        if (!folders.forVendor(vendor)) continue;
        const MarkupTally& tally = markup.tallies()[size_t(vendor)];
        lines.append(QStringLiteral("%1: %2 empty cells named by code, %3 without a picture "
                                    "(\u2014)")
                         .arg(chart::vendorName(vendor).toString())
                         .arg(tally.foundByCode)
                         .arg(tally.notFound));
    }
    return lines;
}

}  // namespace zephrane
