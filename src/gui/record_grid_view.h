#pragma once

#include "gui/record_table_model.h"

#include <QElapsedTimer>
#include <QTableView>

namespace zephrane {

class ActionRunner;

// The viewer grid: it lists a record set's records and keeps its selected row on the set's
// current record, which the set alone holds. A left press on a data row makes that record current
// and the click is reported on release; navigation keys and wheel steps move the current record.
// Typing moves to the first record whose value in the column last clicked starts with what was
// typed.
class RecordGridView : public QTableView {
    Q_OBJECT

  public:
    explicit RecordGridView(QWidget* parent = nullptr);

    void setRecordModel(RecordTableModel* model, ActionRunner* runner);

  signals:
    void recordClicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyboardSearch(const QString& search) override;

  private:
    void showSelection();
    void fitNumberColumn();
    void moveRecord(const std::function<void(RecordSet&)>& move);
    int pageRows() const;

    RecordTableModel* model_ = nullptr;
    ActionRunner* runner_ = nullptr;
    int selectedColumn_ = 0;
    int pressedRow_ = -1;
    int wheelRemainder_ = 0;
    QString searched_;  // what was typed so far, while keys come in quick succession
    QElapsedTimer lastSearch_;
};

}  // namespace zephrane
