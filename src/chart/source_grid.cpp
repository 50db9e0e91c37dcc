/*
 * Keeps the cells' text in one shared store, where each filled row is a block found through its
 * offset in rowStarts_. A changed row gets a new block at the end, and its old one is only counted
 * as unused until makeRoom next copies the live blocks to a larger store. Listeners hear of
 * changes at once, or once at the end of a batch.
 */
#include "chart/source_grid.h"

#include <cstring>

namespace zephrane {
SourceGrid::Batch::Batch(SourceGrid& grid) : grid_(grid) {
    ++grid_.batchDepth_;
}

SourceGrid::Batch::~Batch() {
    // Batches may nest; only the outermost one tells the listener, and only if something changed.
    if (--grid_.batchDepth_ == 0 && grid_.pendingChange_) {
        grid_.pendingChange_ = false;
        if (grid_.listener_) grid_.listener_->cellsChanged();
    }
}

SourceGrid::SourceGrid(int columnCount, int rowCount, int fixedRows, int fixedColumns)
    : columnCount_(columnCount),
      rowCount_(rowCount),
      fixedRows_(fixedRows),
      fixedColumns_(fixedColumns) {}

void SourceGrid::setRowCount(int count) {
    // At least one row remains, and fixed rows stay below the total: a count of 0 with one fixed
    // row gives one row and no fixed ones.
    const int rows = qMax(1, count);
    const int fixedRows = fixedRows_ >= rows ? rows - 1 : fixedRows_;
    if (listener_) listener_->rowCountAboutToChange(rows, fixedRows);
    rowCount_ = rows;
    fixedRows_ = fixedRows;
    if (listener_) listener_->rowCountChanged();
}

QStringView SourceGrid::cellView(int column, int row) const {
    return rowBlock(row).cell(column);
}

void SourceGrid::reserve(int rows, qsizetype units) {
    if (rows > 0 && size_t(rows) > rowStarts_.size()) rowStarts_.reserve(size_t(rows));
    // The old store is dropped here, so cell views taken earlier no longer hold if it had to grow.
    if (units > capacity_ - used_) makeRoom(units);
}

// Hands back the old store instead of freeing it, so that views into it stay valid while the
// caller holds it.
std::unique_ptr<char16_t[]> SourceGrid::makeRoom(qsizetype units) {
    if (units <= capacity_ - used_) return nullptr;
    // Grow, and leave out the blocks that no row uses any more.
    const qsizetype live = used_ - unused_;
    // With 3000 live units and 500 wanted, this takes 6000. Doubling keeps repeated growth rare.
    const qsizetype capacity = qMax<qsizetype>(1024, qMax(2 * live, live + units));
    std::unique_ptr<char16_t[]> grown(new char16_t[size_t(capacity)]);
    qsizetype filled = 0;
    for (qsizetype& start : rowStarts_) {
        if (start < 0) continue;
        const qsizetype size = RowBlock(arena_.get() + start).size();
        std::memcpy(grown.get() + filled, arena_.get() + start, size_t(size) * sizeof(char16_t));
        start = filled;
        filled += size;
    }
    std::unique_ptr<char16_t[]> old = std::move(arena_);
    arena_ = std::move(grown);
    used_ = filled;
    capacity_ = capacity;
    unused_ = 0;
    return old;
}

// Room must have been made already. Three cells with 10 units of text take 2 * (1 + 3) + 10 = 18
// units; only the cell count is written here.
char16_t* SourceGrid::startBlock(int row, int cellCount, qsizetype textUnits) {
    if (size_t(row) >= rowStarts_.size()) rowStarts_.resize(size_t(row) + 1, -1);
    // Has to come before the row's start is overwritten, as it measures the old block.
    unused_ += rowBlock(row).size();
    if (cellCount == 0) {
        rowStarts_[size_t(row)] = -1;
        return nullptr;
    }
    char16_t* block = arena_.get() + used_;
    rowStarts_[size_t(row)] = used_;
    used_ += 2 * (1 + cellCount) + textUnits;
    writeBlockNumber(block, quint32(cellCount));
    return block;
}

void SourceGrid::setCell(int column, int row, QStringView text) {
    if (column < 0 || row < 0) return;
    const RowBlock old = rowBlock(row);
    rebuildRow(row, qMax(column + 1, old.cellCount()),
               [&](int at) { return at == column ? text : old.cell(at); });
}

// Cells beyond the given texts keep what they hold, whereas setRow replaces the whole row.
void SourceGrid::setLeadingCells(int row, const std::vector<QStringView>& texts) {
    if (row < 0) return;
    const RowBlock old = rowBlock(row);
    const int given = int(texts.size());
    rebuildRow(row, qMax(given, old.cellCount()),
               [&](int at) { return at < given ? texts[size_t(at)] : old.cell(at); });
}

void SourceGrid::clearRowsFrom(int row) {
    const size_t first = size_t(qMax(row, 0));
    if (first >= rowStarts_.size()) return;
    // The blocks stay in the store as unused space, unless no row is left.
    for (size_t at = first; at < rowStarts_.size(); ++at)
        unused_ += rowBlock(int(at)).size();
    rowStarts_.resize(first);
    if (first == 0) {  // nothing left to keep: the store goes too
        arena_.reset();
        used_ = capacity_ = unused_ = 0;
        rowStarts_.shrink_to_fit();
    }
    changed();
}

void SourceGrid::setRow(int row, const std::vector<QStringView>& texts) {
    if (row < 0) return;
    rebuildRow(row, int(texts.size()), [&](int at) { return texts[size_t(at)]; });
}

void SourceGrid::changed() {
    if (batchDepth_ > 0) {
        pendingChange_ = true;
        return;
    }
    if (listener_) listener_->cellsChanged();
}

}  // namespace zephrane
