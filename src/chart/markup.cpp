#include "chart/markup.h"

#include "core/error.h"

#include <algorithm>
#include <limits>
#include <vector>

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

void Markup::markUpRow(std::array<QStringView, chart::columnCount>& cells, QString& names) {
    names.clear();
    // Where each column's name stands in `names`: start and length, a length of 0 for none. The
    // names are viewed only once all are written, as writing may move them.
    std::array<std::pair<qsizetype, qsizetype>, chart::columnCount> named{};
    RowCode code{cells[chart::codeColumn], {}};
    for (size_t column = 0; column < cells.size(); ++column) {
        if (!cells[column].isEmpty()) continue;
        const qsizetype start = names.size();
        appendNextName(int(column), code, names);
        named[column] = {start, names.size() - start};
    }
    for (size_t column = 0; column < cells.size(); ++column) {
        if (named[column].second > 0)
            cells[column] = QStringView(names).sliced(named[column].first, named[column].second);
    }
}

std::optional<QString> Markup::pictureByCode(const CodeFolder& folder, RowCode& code) {
    if (!code.sought) code.sought = CodeSought::of(code.text);
    if (!*code.sought) return std::nullopt;
    return folder.pictureFor(**code.sought);
}

void Markup::appendNextName(int column, RowCode& code, QString& names) {
    const int vendor = column - chart::firstVendorColumn;
    const bool isVendor = vendor >= 0 && vendor < chart::vendorCount;
    const CodeFolder* folder = isVendor ? codeFolders_.forVendor(vendor) : nullptr;
    if (!isVendor) {
        // Numbered folders count these cells too.
    } else if (!folder) {
        appendPictureFileName(counter_, names);
        ++tallies_[size_t(vendor)].numbered;
    } else if (const std::optional<QString> picture = pictureByCode(*folder, code)) {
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
    std::array<QStringView, chart::columnCount> cells;
    std::vector<QStringView> leading(cells.size());
    QString names;
    for (int row = 1; row < rowBound; ++row) {
        for (size_t column = 0; column < cells.size(); ++column)
            cells[column] = grid.cellView(int(column), row);
        markup.markUpRow(cells, names);
        if (names.isEmpty()) continue;
        std::copy(cells.begin(), cells.end(), leading.begin());
        grid.setLeadingCells(row, leading);
    }
    return markup;
}

QStringList markupSummary(const Markup& markup, const CodeFolders& folders) {
    QStringList lines;
    if (folders.isEmpty()) return lines;
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
        const MarkupTally& tally = markup.tallies()[size_t(vendor)];
        if (!folders.forVendor(vendor)) {
            // In a folder laid out by vendor, numbered names name files that are rarely there.
            if (tally.numbered > 0) {
                lines.append(
                    QStringLiteral("%1: %2 empty cells given numbered names, as the "
                                   "picture folder has no %1 folder")
                        .arg(chart::vendorName(vendor).toString(), counted(tally.numbered)));
            }
            continue;
        }
        lines.append(QStringLiteral("%1: %2 empty cells named by code, %3 without a picture "
                                    "(\u2014)")
                         .arg(chart::vendorName(vendor).toString(), counted(tally.foundByCode),
                              counted(tally.notFound)));
    }
    return lines;
}

}  // namespace zephrane
