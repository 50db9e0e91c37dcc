/*
 * Translates row numbers between a grid and the record model beneath it, passing cells and headers
 * through unchanged. Without a row list the two numberings are the same; with one, a shown row
 * indexes the list and a record's row is searched for in it. Changes in the model beneath are
 * forwarded as this model's own signals.
 */
#include "gui/record_filter_model.h"

#include <algorithm>

namespace zephrane {

RecordFilterModel::RecordFilterModel(RecordTableModel& records, QObject* parent)
    : QAbstractTableModel(parent), records_(records) {
    connect(&records_, &QAbstractItemModel::modelAboutToBeReset, this,
            &RecordFilterModel::beginResetModel);
    connect(&records_, &QAbstractItemModel::modelReset, this, [this] {
        // Dropped before endResetModel, which makes views read again: old row numbers would
        // otherwise be applied to the new records.
        rows_.reset();
        endResetModel();
    });
    connect(&records_, &QAbstractItemModel::dataChanged, this, &RecordFilterModel::recordsChanged);
    connect(&records_, &QAbstractItemModel::headerDataChanged, this,
            &QAbstractItemModel::headerDataChanged);
}

void RecordFilterModel::showRows(std::optional<std::vector<int>> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int RecordFilterModel::shownRecords() const {
    return rows_ ? int(rows_->size()) : recordSet().rowCount();
}

int RecordFilterModel::recordRow(int row) const {
    return rows_ ? (*rows_)[size_t(row)] : row;
}

int RecordFilterModel::shownRow(int recordRow) const {
    // The table can have an empty row after the last record; it is no record, so it gives -1.
    if (!rows_) return recordRow < recordSet().rowCount() ? recordRow : -1;
    // The binary search relies on increasing rows. With rows 2, 5 and 9, record 5 gives 1, while
    // record 6 stops at 9, which differs, and gives -1.
    const auto found = std::lower_bound(rows_->begin(), rows_->end(), recordRow);
    return found != rows_->end() && *found == recordRow ? int(found - rows_->begin()) : -1;
}

int RecordFilterModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return rows_ ? int(rows_->size()) : records_.rowCount();
}

int RecordFilterModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : records_.columnCount();
}

QVariant RecordFilterModel::data(const QModelIndex& index, int role) const {
    // Guards recordRow, which indexes the list without a bounds check.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return QVariant();
    return records_.index(recordRow(index.row()), index.column()).data(role);
}

QVariant RecordFilterModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return records_.headerData(section, orientation, role);
}

// A record's values changed: the row that shows it, if any, is drawn again.
void RecordFilterModel::recordsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                       const QList<int>& roles) {
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        // Neighbouring records may be hidden or lie apart in the grid, so each shown row is
        // signalled on its own.
        const int shown = shownRow(row);
        if (shown >= 0)
            emit dataChanged(index(shown, topLeft.column()), index(shown, bottomRight.column()),
                             roles);
    }
}

}  // namespace zephrane
