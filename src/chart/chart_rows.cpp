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

ChartFileRows::ChartFileRows(QByteArray bytes, std::optional<Markup> markup)
    : lines_(std::move(bytes)),
      rowBound_(chart::rowBoundOf(lines_.lineCount())),
      markup_(std::move(markup)),
      markupDone_(markup_) {
    walk([](const ChartRow&) {}, markupDone_, &cutRows_);
}

void ChartFileRows::forEach(const std::function<void(const ChartRow&)>& visit) const {
    std::optional<Markup> markup = markup_;
    walk(visit, markup, nullptr);
}

void ChartFileRows::walk(const std::function<void(const ChartRow&)>& visit,
                         std::optional<Markup>& markup, std::vector<int>* cutRows) const {
    std::vector<QStringView> pieces;
    QString names;  // the names that markup gives a row's empty cells
    // Where each column's name stands in `names`: start and length, a length of 0 for none. The
    // names are viewed only once all are written, as writing may move them.
    std::array<std::pair<qsizetype, qsizetype>, chart::columnCount> named;
    ChartRow row;
    lines_.rewind();
    lines_.next(0);  // the captions line is never a row
    for (row.number = 1; row.number < rowBound_; ++row.number) {
        const QStringView line = lines_.next(maxSplitLineLength + 1);
        const QStringView taken = splitterLine(line);
        if (cutRows && taken.size() < line.size()) cutRows->push_back(row.number);
        splitLine(taken, pieces);
        names.clear();
        for (size_t column = 0; column < row.cells.size(); ++column) {
            row.cells[column] = column < pieces.size() ? pieces[column] : QStringView();
            named[column] = {0, 0};
        }
        const QStringView code = row.cells[chart::codeColumn];
        for (size_t column = 0; markup && column < row.cells.size(); ++column) {
            if (!row.cells[column].isEmpty()) continue;
            const qsizetype start = names.size();
            markup->appendNextName(int(column), code, names);
            named[column] = {start, names.size() - start};
        }
        for (size_t column = 0; column < row.cells.size(); ++column) {
            if (named[column].second > 0)
                row.cells[column] =
                    QStringView(names).sliced(named[column].first, named[column].second);
        }
        visit(row);
    }
}

}  // namespace zephrane
