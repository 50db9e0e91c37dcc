#pragma once

#include "gui/source_grid_model.h"

#include <QTableView>

class QAbstractButton;

namespace zephrane {

// The source grid on screen. Its current cell is its one selected cell. It reports a click after
// a left press on a cell has made that cell current, after each move of the current cell by the
// arrow, page, Home and End keys, and after each wheel step, which moves the current cell one row.
class SourceGridView : public QTableView {
    Q_OBJECT

  public:
    explicit SourceGridView(QWidget* parent = nullptr);

    void setGridModel(SourceGridModel* model);
    // The grid row and column of the current cell.
    int currentGridRow() const;
    int currentGridColumn() const;

    // While read-only no cell's editor opens; the current cell still moves and reports clicks.
    void setReadOnly(bool readOnly);
    // Sizes in pixels: the columns' widths (the fixed column first) and every row's height.
    void setColumnWidths(const QList<int>& widths);
    void setRowHeight(int height);

  signals:
    void cellClicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    void rememberCurrentCell();
    void restoreCurrentCell();
    void showFixedRows();
    void paintCorner(QWidget* corner);

    SourceGridModel* model_ = nullptr;
    QAbstractButton* corner_ = nullptr;
    QList<int> columnWidths_;
    int rowHeight_ = 0;
    int keptColumn_ = 1;
    int keptRow_ = 1;
    int wheelRemainder_ = 0;
};

}  // namespace zephrane
