#pragma once

#include <QString>

#include <vector>

namespace zephrane {

// The source grid's cells, row and column counts and fixed rows. Cells are stored by row, each
// row's texts packed into one string, and are not bounded by the counts: a cell outside them is
// kept and read like any other, and making the grid smaller deletes nothing. A cell never
// written reads as the empty text.
class SourceGrid {
  public:
    class Listener {
      public:
        virtual ~Listener() = default;
        virtual void cellsChanged() = 0;
        virtual void rowCountAboutToChange(int rowCount, int fixedRows) = 0;
        virtual void rowCountChanged() = 0;
    };

    // Holds change notices back until the outermost batch ends, then sends one.
    class Batch {
      public:
        explicit Batch(SourceGrid& grid);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        SourceGrid& grid_;
    };

    SourceGrid(int columnCount, int rowCount, int fixedRows, int fixedColumns);

    int columnCount() const { return columnCount_; }
    int rowCount() const { return rowCount_; }
    int fixedRows() const { return fixedRows_; }
    int fixedColumns() const { return fixedColumns_; }
    // Below 1 the count becomes 1; fixed rows that would fill the grid drop to count - 1.
    void setRowCount(int count);

    QStringView cellView(int column, int row) const;  // valid until the row changes
    QString cell(int column, int row) const { return cellView(column, row).toString(); }
    void setCell(int column, int row, QStringView text);
    // Puts texts into a row from column 0 on; the row's later cells keep their texts.
    void setLeadingCells(int row, const std::vector<QStringView>& texts);
    // Gives every empty cell of a row among its first `columns` the text `nameFor` makes.
    template <typename NameFor>
    void fillEmptyCells(int row, int columns, NameFor nameFor);

    void setListener(Listener* listener) { listener_ = listener; }

  private:
    struct Row {
        QString text;
        std::vector<quint32> ends;  // where each cell's text ends in `text`
        QStringView cell(int column) const;
        int cellCount() const { return int(ends.size()); }
    };

    Row* rowFor(int row);
    // Replaces a row with `cellCount` cells whose texts `textOf(column)` gives.
    template <typename TextOf>
    void rebuildRow(int row, int cellCount, TextOf textOf);
    void changed();

    int columnCount_;
    int rowCount_;
    int fixedRows_;
    int fixedColumns_;
    std::vector<Row> rows_;
    Listener* listener_ = nullptr;
    int batchDepth_ = 0;
    bool pendingChange_ = false;
};

template <typename TextOf>
void SourceGrid::rebuildRow(int row, int cellCount, TextOf textOf) {
    Row fresh;
    qsizetype length = 0;
    for (int column = 0; column < cellCount; ++column)
        length += textOf(column).size();
    fresh.text.reserve(length);
    fresh.ends.reserve(size_t(cellCount));
    for (int column = 0; column < cellCount; ++column) {
        fresh.text.append(textOf(column));
        fresh.ends.push_back(quint32(fresh.text.size()));
    }
    // Trailing empty cells read the same whether stored or not.
    while (!fresh.ends.empty() &&
           (fresh.ends.size() == 1 ? fresh.ends[0] == 0
                                   : fresh.ends.back() == fresh.ends[fresh.ends.size() - 2]))
        fresh.ends.pop_back();
    rows_[size_t(row)] = std::move(fresh);
    changed();
}

template <typename NameFor>
void SourceGrid::fillEmptyCells(int row, int columns, NameFor nameFor) {
    const Row* old = rowFor(row);
    bool anyEmpty = false;
    for (int column = 0; column < columns && !anyEmpty; ++column)
        anyEmpty = old->cell(column).isEmpty();
    if (!anyEmpty) return;
    std::vector<QString> names(static_cast<size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        if (old->cell(column).isEmpty()) names[size_t(column)] = nameFor();
    }
    rebuildRow(row, qMax(columns, old->cellCount()), [&](int column) {
        return column < columns && !names[size_t(column)].isEmpty()
                   ? QStringView(names[size_t(column)])
                   : old->cell(column);
    });
}

}  // namespace zephrane
