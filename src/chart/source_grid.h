#pragma once

#include "chart/chart_layout.h"

#include <QString>

#include <cstring>
#include <memory>
#include <vector>

namespace zephrane {

// The source grid's cells, row and column counts and fixed rows. Cells are not bounded by the
// counts: a cell outside them is kept and read like any other, and making the grid smaller
// deletes nothing. A cell never written reads as the empty text.
//
// Storage: every row is one block in a single arena of UTF-16 units, holding the row's cell
// count, where each cell's text ends, and the texts one after the other. A changed row gets a
// new block at the arena's end; the space of old blocks is won back when the arena grows.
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
    // A grid laid out for a chart: its ten columns, one fixed row and column, and `rowCount`
    // rows (seven, as a window starts, unless told).
    static SourceGrid forChart(int rowCount = chart::startRowCount) {
        return SourceGrid(chart::columnCount, rowCount, chart::fixedRows, chart::fixedColumns);
    }
    SourceGrid(const SourceGrid&) = delete;
    SourceGrid& operator=(const SourceGrid&) = delete;

    int columnCount() const { return columnCount_; }
    int rowCount() const { return rowCount_; }
    int fixedRows() const { return fixedRows_; }
    int fixedColumns() const { return fixedColumns_; }
    // Below 1 the count becomes 1; fixed rows that would fill the grid drop to count - 1.
    void setRowCount(int count);

    QStringView cellView(int column, int row) const;  // valid until the grid changes
    QString cell(int column, int row) const { return cellView(column, row).toString(); }
    void setCell(int column, int row, QStringView text);
    // Puts texts into a row from column 0 on; the row's later cells keep their texts.
    void setLeadingCells(int row, const std::vector<QStringView>& texts);
    // Replaces a row's cells with these texts, from column 0 on; its later cells are emptied.
    void setRow(int row, const std::vector<QStringView>& texts);
    // Empties every row from `row` on.
    void clearRowsFrom(int row);

    // Room for `rows` rows and `units` units of text, when that much is about to be written.
    void reserve(int rows, qsizetype units);

    void setListener(Listener* listener) { listener_ = listener; }

  private:
    // A row's block, or none.
    class RowBlock {
      public:
        explicit RowBlock(const char16_t* block) : block_(block) {}
        int cellCount() const { return block_ ? int(numberAt(0)) : 0; }
        QStringView cell(int column) const {
            const int count = cellCount();
            if (column < 0 || column >= count) return QStringView();
            const quint32 begin = column == 0 ? 0 : numberAt(column);
            const char16_t* texts = block_ + 2 * (1 + count);
            return QStringView(texts + begin, qsizetype(numberAt(column + 1) - begin));
        }
        qsizetype size() const {
            const int count = cellCount();
            return count == 0 ? 0 : 2 * (1 + count) + qsizetype(numberAt(count));
        }

      private:
        // Numbers take two units each: entry 0 is the count, entry i the end of cell i - 1.
        quint32 numberAt(int entry) const {
            quint32 number;
            std::memcpy(&number, block_ + 2 * entry, sizeof number);
            return number;
        }
        const char16_t* block_;
    };

    RowBlock rowBlock(int row) const {
        if (row < 0 || size_t(row) >= rowStarts_.size() || rowStarts_[size_t(row)] < 0)
            return RowBlock(nullptr);
        return RowBlock(arena_.get() + rowStarts_[size_t(row)]);
    }
    // Replaces a row with `cellCount` cells whose texts `textOf(column)` gives.
    template <typename TextOf>
    void rebuildRow(int row, int cellCount, TextOf textOf);
    // Makes room for `units` more units; returns the arena that old texts can still be read
    // from until the new row is written.
    std::unique_ptr<char16_t[]> makeRoom(qsizetype units);
    // Places a row's new block and gives its start; null for a row of no cells.
    char16_t* startBlock(int row, int cellCount, qsizetype textUnits);
    static void writeBlockNumber(char16_t* at, quint32 number) {
        std::memcpy(at, &number, sizeof number);
    }
    void changed();

    int columnCount_;
    int rowCount_;
    int fixedRows_;
    int fixedColumns_;
    std::unique_ptr<char16_t[]> arena_;
    qsizetype used_ = 0;
    qsizetype capacity_ = 0;
    qsizetype unused_ = 0;              // units of blocks that rows no longer use
    std::vector<qsizetype> rowStarts_;  // -1: the row holds nothing
    Listener* listener_ = nullptr;
    int batchDepth_ = 0;
    bool pendingChange_ = false;
};

template <typename TextOf>
void SourceGrid::rebuildRow(int row, int cellCount, TextOf textOf) {
    while (cellCount > 0 && textOf(cellCount - 1).isEmpty())
        --cellCount;
    qsizetype textUnits = 0;
    for (int column = 0; column < cellCount; ++column)
        textUnits += textOf(column).size();
    // The texts may be views into the arena: keep the old one alive while they are copied.
    const std::unique_ptr<char16_t[]> oldArena =
        cellCount > 0 ? makeRoom(2 * (1 + cellCount) + textUnits) : nullptr;
    char16_t* block = startBlock(row, cellCount, textUnits);
    if (!block) {
        changed();
        return;
    }
    char16_t* texts = block + 2 * (1 + cellCount);
    quint32 end = 0;
    for (int column = 0; column < cellCount; ++column) {
        const QStringView text = textOf(column);
        std::copy(text.utf16(), text.utf16() + text.size(), texts + end);
        end += quint32(text.size());
        writeBlockNumber(block + 2 * (1 + column), end);
    }
    changed();
}

}  // namespace zephrane
