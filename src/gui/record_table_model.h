#pragma once

#include "core/record_set.h"

#include <QAbstractTableModel>

namespace zephrane {

// The records of a set as a table for a grid: one column per field with the field names as
// captions, one row per record and always at least one (empty) row. Before the set is first
// opened the declared fields give the captions; while it is closed afterwards the table is one
// empty column. Integer and text values show as text, pictures by their kind and size, null as
// nothing.
// Nothing is copied: cells are read from the set when the grid asks.
class RecordTableModel : public QAbstractTableModel, private RecordSetObserver {
    Q_OBJECT

  public:
    // The row of the set that a cell shows, for a view of some rows only; nothing for the empty
    // row of a set without records.
    static constexpr int RecordRowRole = Qt::UserRole;

    explicit RecordTableModel(RecordSet& set, QObject* parent = nullptr);
    ~RecordTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    RecordSet& recordSet() const { return set_; }

  signals:
    // The set's current record may have moved: its row now, or -1 when there is none.
    void currentRowChanged(int row);

  private:
    void structureAboutToChange() override;
    void structureChanged() override;
    void rowsAboutToChange() override;
    void rowsChanged() override;
    void rowChanged(int row) override;
    void currentChanged() override;

    RecordSet& set_;
    bool everOpened_ = false;
};

}  // namespace zephrane
