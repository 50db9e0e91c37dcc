#pragma once

#include "gui/record_filter_model.h"

#include <QElapsedTimer>
#include <QTableView>

namespace zephrane {

class ActionRunner;
class ThumbnailDelegate;
class ThumbnailLoader;

// The viewer grid: it lists the rows of a record set that its filter shows and keeps its selected
// row on the set's current record, which the set alone holds. A left press on a data row makes
// that record current and the click is reported on release; navigation keys and wheel steps move
// the current record through the rows shown. Typing moves to the first row shown whose value in
// the column last clicked starts with what was typed. The picture column shows each record's
// thumbnail, made for the rows in view only.
class RecordGridView : public QTableView {
    Q_OBJECT

  public:
    explicit RecordGridView(QWidget* parent = nullptr);

    void setRecordModel(RecordFilterModel* model, ActionRunner* runner);
    // The rows' height in pixels; the thumbnails are as high, less a pixel above and below.
    void setRowHeight(int height);
    // Moves the current record `rows` rows shown down (up when negative), as far as they go;
    // from a record not shown, to the first row shown.
    void moveBy(int rows);
    ThumbnailLoader& thumbnails() const { return *thumbnails_; }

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
    void paintEvent(QPaintEvent* event) override;
    void keyboardSearch(const QString& search) override;

  private:
    void showSelection();
    void fitNumberColumn();
    void fitThumbnails();
    bool showThumbnailProblem(QHelpEvent* event);
    void moveTo(int shownRow);
    void moveToRecord(int row);
    int pageRows() const;

    RecordFilterModel* model_ = nullptr;
    ActionRunner* runner_ = nullptr;
    ThumbnailLoader* thumbnails_ = nullptr;
    ThumbnailDelegate* thumbnailCells_ = nullptr;
    int selectedColumn_ = 0;
    int pressedRow_ = -1;
    int wheelRemainder_ = 0;
    QString searched_;  // what was typed so far, while keys come in quick succession
    QElapsedTimer lastSearch_;
};

}  // namespace zephrane
