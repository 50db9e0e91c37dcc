/*
 * Supplies a chart's data rows to a visitor from a grid, from an owned copy or from a file's bytes
 * split on demand. Each source refills one ChartRow for all the visits of a pass, so a visitor
 * must copy what it wants to keep. The file source also walks its lines once on construction, to
 * learn which rows get cut and how its markup ends up.
 */
#include "chart/chart_rows.h"

#include "chart/markup.h"
#include "chart/table_split.h"

namespace zephrane {

void GridRows::forEach(const std::function<void(const ChartRow&)>& visit) const {
    ChartRow row;
    for (row.number = 1; row.number < rowBound_; ++row.number) {
        for (int column = 0; column < chart::columnCount; ++column)
            row.cells[size_t(column)] = grid_.cellView(column, row.number);
        visit(row);
    }
}

CopiedRows::CopiedRows(const ChartRows& rows) {
    rows.forEach([this](const ChartRow& row) {
        numbers_.push_back(row.number);
        for (QStringView cell : row.cells) {
            texts_.append(cell);
            // Ends are running offsets rather than views, since a later append may move the text:
            // cells "1", "" and "ab" give 1, 1 and 3.
            cellEnds_.push_back(texts_.size());
        }
    });
}

void CopiedRows::forEach(const std::function<void(const ChartRow&)>& visit) const {
    ChartRow row;
    qsizetype begin = 0;
    size_t end = 0;
    for (int number : numbers_) {
        row.number = number;
        for (QStringView& cell : row.cells) {
            cell = QStringView(texts_).sliced(begin, cellEnds_[end] - begin);
            begin = cellEnds_[end++];
        }
        visit(row);
    }
}

ChartFileRows::ChartFileRows(QByteArray bytes, std::optional<Markup> markup)
    : lines_(std::move(bytes)),
      rowBound_(chart::rowBoundOf(lines_.lineCount())),
      markup_(std::move(markup)),
      markupDone_(markup_) {
    walk([](const ChartRow&) {}, markupDone_, &cutRows_);
}

void ChartFileRows::forEach(const std::function<void(const ChartRow&)>& visit) const {
    // Walking with a copy leaves markup_ at its starting state for the next pass.
    std::optional<Markup> markup = markup_;
    walk(visit, markup, nullptr);
}

void ChartFileRows::walk(const std::function<void(const ChartRow&)>& visit,
                         std::optional<Markup>& markup, std::vector<int>* cutRows) const {
    QString names;  // the names that markup gives a row's empty cells
    ChartRow row;
    splitChartLines(
        lines_,
        [&](int number, const std::vector<QStringView>& pieces) {
            row.number = number;
            // A short line must blank its remaining cells, or they would still show the previous
            // row's; pieces past the tenth are dropped.
            for (size_t column = 0; column < row.cells.size(); ++column)
                row.cells[column] = column < pieces.size() ? pieces[column] : QStringView();
            if (markup) markup->markUpRow(row.cells, names);
            visit(row);
        },
        cutRows);
}

}  // namespace zephrane
