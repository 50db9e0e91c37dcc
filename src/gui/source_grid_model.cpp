/*
 * Presents a source grid to a view by shifting indexes past the fixed row and column, without
 * keeping cells of its own. Edits go through setData() into the grid, and the grid reports its
 * changes back through the listener calls. A change of the row count has to be framed by
 * rowCountAboutToChange() and rowCountChanged(), with change_ telling the second which notice the
 * first opened.
 */
#include "gui/source_grid_model.h"

namespace zephrane {

SourceGridModel::SourceGridModel(SourceGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(&grid) {
    grid_->setListener(this);
}

SourceGridModel::~SourceGridModel() {
    // The grid has to outlive the model, which signs off here so that it is not called after its
    // end.
    grid_->setListener(nullptr);
}

QString SourceGridModel::cornerText() const {
    return grid_->fixedRows() > 0 && grid_->fixedColumns() > 0 ? grid_->cell(0, 0) : QString();
}

int SourceGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_->rowCount() - grid_->fixedRows();
}

int SourceGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_->columnCount() - grid_->fixedColumns();
}

QVariant SourceGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
    // The grid takes the column first: with one fixed row and one fixed column, model row 2,
    // column 0 is cell(1, 3).
    return grid_->cell(gridColumn(index.column()), gridRow(index.row()));
}

bool SourceGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    grid_->setCell(gridColumn(index.column()), gridRow(index.row()), value.toString());
    emit cellEdited(gridRow(index.row()));
    return true;
}

Qt::ItemFlags SourceGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant SourceGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QVariant();
    // Without a fixed row or column the captions are empty, where Qt's default would show section
    // numbers.
    if (orientation == Qt::Horizontal)
        return grid_->fixedRows() > 0 ? grid_->cell(gridColumn(section), 0) : QString();
    return grid_->fixedColumns() > 0 ? grid_->cell(0, gridRow(section)) : QString();
}

void SourceGridModel::cellsChanged() {
    // One notice for everything: views repaint what they show, nothing is walked.
    const int rows = rowCount();
    const int columns = columnCount();
    // Without cells there are no valid corner indexes to name.
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1), {Qt::DisplayRole});
    emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columns - 1));
    emit headerDataChanged(Qt::Vertical, 0, qMax(0, rows - 1));
}

// Rows are added or taken at the end, so that the view keeps its column widths; losing the
// fixed row moves every row, which only a reset can tell.
void SourceGridModel::rowCountAboutToChange(int rowCount, int fixedRows) {
    const int shown = rowCount - fixedRows;
    // The grid still has its old size here. With one fixed row, growing from 10 to 13 rows gives
    // 12 shown after 9 and inserts rows 9 to 11; shrinking to 8 gives 7 and removes rows 7 and 8.
    const int before = this->rowCount();
    // Tested first, since a changed fixed row shifts the cells even when the number of rows shown
    // stays equal.
    if (fixedRows != grid_->fixedRows()) {
        change_ = Change::Reset;
        beginResetModel();
    } else if (shown > before) {
        change_ = Change::Insert;
        beginInsertRows(QModelIndex(), before, shown - 1);
    } else if (shown < before) {
        change_ = Change::Remove;
        beginRemoveRows(QModelIndex(), shown, before - 1);
    } else {
        change_ = Change::None;
    }
}

void SourceGridModel::rowCountChanged() {
    switch (change_) {
        case Change::Reset:
            endResetModel();
            // Told after the reset has ended, so that receivers already find the new rows in the
            // model.
            emit fixedRowsChanged();
            break;
        case Change::Insert:
            endInsertRows();
            break;
        case Change::Remove:
            endRemoveRows();
            break;
        case Change::None:
            break;
    }
    change_ = Change::None;
}

}  // namespace zephrane
