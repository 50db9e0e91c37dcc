#pragma once

#include "chart/source_grid.h"

#include <QAbstractTableModel>

namespace zephrane {

// The source grid as a table for a view. The fixed row and column are the view's headers, so
// that they stay in view while scrolling: model row i is grid row i + fixed rows, model column j
// is grid column j + fixed columns. Cells of the model are editable.
class SourceGridModel : public QAbstractTableModel, private SourceGrid::Listener {
    Q_OBJECT

  public:
    explicit SourceGridModel(SourceGrid& grid, QObject* parent = nullptr);
    ~SourceGridModel() override;

    SourceGrid& grid() const { return *grid_; }
    int gridRow(int modelRow) const { return modelRow + grid_->fixedRows(); }
    int gridColumn(int modelColumn) const { return modelColumn + grid_->fixedColumns(); }
    // The grid's top-left fixed cell, which no header shows.
    QString cornerText() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  signals:
    // The fixed rows changed: the view lays its sections out again.
    void fixedRowsChanged();
    // The user edited a cell of this row of the grid.
    void cellEdited(int gridRow);

  private:
    void cellsChanged() override;
    void rowCountAboutToChange(int rowCount, int fixedRows) override;
    void rowCountChanged() override;

    enum class Change { None, Reset, Insert, Remove };
    SourceGrid* grid_;
    Change change_ = Change::None;
};

}  // namespace zephrane
