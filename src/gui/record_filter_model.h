#pragma once

#include "gui/record_table_model.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

namespace zephrane {

// A view of some of a record set's rows, for a grid: the rows given, in the set's order, or every
// row of the set's table (its empty row included) until rows are given. It only looks: the set
// and its order are never changed. When the set's rows change (another file loaded) every row is
// shown again, as the rows given were rows of what the set held.
class RecordFilterModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit RecordFilterModel(RecordTableModel& records, QObject* parent = nullptr);

    // Shows these rows of the set, in increasing order; nothing: every row.
    void showRows(std::optional<std::vector<int>> rows);
    bool showsEveryRow() const { return !rows_.has_value(); }
    // How many of the rows shown are records.
    int shownRecords() const;
    // The set's row that a row shown is, and the row shown that a set's row is (-1: not shown).
    int recordRow(int row) const;
    int shownRow(int recordRow) const;

    RecordTableModel& records() const { return records_; }
    RecordSet& recordSet() const { return records_.recordSet(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    void recordsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                        const QList<int>& roles);

    RecordTableModel& records_;
    std::optional<std::vector<int>> rows_;
};

}  // namespace zephrane
