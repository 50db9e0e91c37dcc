#pragma once

#include "chart/chart_layout.h"
#include "chart/markup.h"
#include "chart/source_grid.h"
#include "chart/text_table.h"

#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace zephrane {

// One data row of a chart as check and generation see it: its row number and its first ten
// cells, valid while the row is visited.
struct ChartRow {
    int number = 0;
    std::array<QStringView, chart::columnCount> cells;

    QStringView cell(int column) const { return cells[size_t(column)]; }
};

// The data rows of a chart, 1 to rowBound - 1, visited in order, as often as asked.
class ChartRows {
  public:
    virtual ~ChartRows() = default;
    virtual void forEach(const std::function<void(const ChartRow&)>& visit) const = 0;
    // The last row's number, 0 for none: how far a walk goes.
    virtual int lastRow() const = 0;
};

// The rows of a source grid, as the window holds them.
class GridRows : public ChartRows {
  public:
    GridRows(const SourceGrid& grid, int rowBound) : grid_(grid), rowBound_(rowBound) {}
    void forEach(const std::function<void(const ChartRow&)>& visit) const override;
    int lastRow() const override { return qMax(0, rowBound_ - 1); }

  private:
    const SourceGrid& grid_;
    int rowBound_;
};

// A copy of other rows, owned, for work on another thread while the rows it was copied from
// change: every cell's text in one block.
class CopiedRows : public ChartRows {
  public:
    explicit CopiedRows(const ChartRows& rows);
    void forEach(const std::function<void(const ChartRow&)>& visit) const override;
    int lastRow() const override { return numbers_.empty() ? 0 : numbers_.back(); }

  private:
    QString texts_;
    std::vector<int> numbers_;
    std::vector<qsizetype> cellEnds_;  // chart::columnCount a row
};

// The rows of a chart file straight from its bytes, as the window would split them: a line is
// decoded and split only when its row is visited, so that a large chart takes no more memory
// than its bytes. When a markup is given, the empty cells are named as it names them, starting
// afresh on every walk, so that every walk gives the same rows.
class ChartFileRows : public ChartRows {
  public:
    ChartFileRows(QByteArray bytes, std::optional<Markup> markup);

    int rowBound() const { return rowBound_; }
    // How the file was read, where its reader should know: see encodingNote.
    QString note() const { return lines_.note(); }
    // The rows whose line is longer than the splitter takes; their later cells are cut off.
    const std::vector<int>& cutRows() const { return cutRows_; }
    // The markup as it stands after a walk, with what it found by code; none when not marked up.
    const std::optional<Markup>& markupDone() const { return markupDone_; }
    void forEach(const std::function<void(const ChartRow&)>& visit) const override;
    int lastRow() const override { return qMax(0, rowBound_ - 1); }

  private:
    void walk(const std::function<void(const ChartRow&)>& visit, std::optional<Markup>& markup,
              std::vector<int>* cutRows) const;

    mutable ChartLines lines_;
    int rowBound_;
    std::optional<Markup> markup_;
    std::optional<Markup> markupDone_;
    std::vector<int> cutRows_;
};

}  // namespace zephrane
