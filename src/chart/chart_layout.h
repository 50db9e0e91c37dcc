#pragma once

#include <QStringView>
#include <QtGlobal>

#include <array>
#include <limits>

// The chart's layout: which source-grid column holds what, the vendors, the no-picture markers
// and how many data rows a chart of n lines gives. Everything that reads or writes the grid takes
// these facts from here.
namespace zephrane::chart {

inline constexpr int numberColumn = 0;
inline constexpr int codeColumn = 1;
inline constexpr int firstVendorColumn = 2;
inline constexpr int lastVendorColumn = 8;
inline constexpr int nameColumn = 9;
inline constexpr int vendorCount = lastVendorColumn - firstVendorColumn + 1;

// The source grid as a window starts it: ten columns, seven rows, one fixed row and column.
inline constexpr int columnCount = 10;
inline constexpr int startRowCount = 7;
inline constexpr int fixedRows = 1;
inline constexpr int fixedColumns = 1;

// The captions of the ten columns; the vendor columns' captions are the vendors' names.
inline constexpr std::array<QStringView, columnCount> colz = {
    u"\u2116", u"Code", u"Appl", u"Goog", u"FB",
    u"Wind",   u"Twtr", u"Joy",  u"Sams", u"CLDR Short Name"};

inline constexpr QStringView vendorName(int vendor) {
    return colz[size_t(firstVendorColumn + vendor)];
}

// A vendor cell holding exactly a hyphen-minus or an em dash names no picture: charts write
// either for a vendor that has no picture of an emoji.
inline bool isNoPictureMarker(QStringView cell) {
    return cell == u"-" || cell == u"\u2014";
}

// The row bound of a chart of `lineCount` lines: data rows are 1 to bound - 1, as the caption
// line is never a row and the last line is never split.
inline constexpr int rowBoundOf(qsizetype lineCount) {
    return int(qMin<qsizetype>(lineCount, std::numeric_limits<int>::max())) - 1;
}

}  // namespace zephrane::chart
