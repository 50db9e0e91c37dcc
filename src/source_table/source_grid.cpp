/*
 * Stores the grid's texts by row and tells a listener about changes. A write replaces the whole
 * row through rebuildRow(), which ends in changed(); that calls the listener at once or, inside a
 * Batch, sets a flag that the outermost Batch acts on when it ends.
 */
#include "source_table/source_grid.h"

namespace zephrane {

SourceGrid::Batch::Batch(SourceGrid& grid) : grid_(grid) {
    ++grid_.batchDepth_;
}

SourceGrid::Batch::~Batch() {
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
    // A count of 0 with one fixed row gives 1 row and no fixed ones.
    const int rows = qMax(1, count);
    const int fixedRows = fixedRows_ >= rows ? rows - 1 : fixedRows_;
    // Called before the members change, so rowCount() still gives the old count.
    if (listener_) listener_->rowCountAboutToChange(rows, fixedRows);
    rowCount_ = rows;
    fixedRows_ = fixedRows;
    if (listener_) listener_->rowCountChanged();
}

QStringView SourceGrid::Row::cell(int column) const {
    if (column < 0 || column >= cellCount()) return QStringView();
    // With the cells `ab`, empty and `c`, `ends` is 2, 2, 3: cell 1 is empty and cell 2 begins at
    // 2.
    const quint32 begin = column == 0 ? 0 : ends[size_t(column) - 1];
    return QStringView(text).sliced(begin, ends[size_t(column)] - begin);
}

QStringView SourceGrid::cellView(int column, int row) const {
    if (row < 0 || size_t(row) >= rows_.size()) return QStringView();
    return rows_[size_t(row)].cell(column);
}

SourceGrid::Row* SourceGrid::rowFor(int row) {
    // Resizing may move the rows, so pointers from earlier calls go stale.
    if (size_t(row) >= rows_.size()) rows_.resize(size_t(row) + 1);
    return &rows_[size_t(row)];
}

void SourceGrid::setCell(int column, int row, QStringView text) {
    if (column < 0 || row < 0) return;
    const Row* old = rowFor(row);
    rebuildRow(row, qMax(column + 1, old->cellCount()),
               [&](int at) { return at == column ? text : old->cell(at); });
}

void SourceGrid::setLeadingCells(int row, const std::vector<QStringView>& texts) {
    if (row < 0) return;
    const Row* old = rowFor(row);
    const int given = int(texts.size());
    rebuildRow(row, qMax(given, old->cellCount()),
               [&](int at) { return at < given ? texts[size_t(at)] : old->cell(at); });
}

void SourceGrid::changed() {
    if (batchDepth_ > 0) {
        pendingChange_ = true;
        return;
    }
    if (listener_) listener_->cellsChanged();
}

}  // namespace zephrane
