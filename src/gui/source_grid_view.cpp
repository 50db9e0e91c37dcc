/*
 * Turns mouse, key and wheel input into moves of the table's current cell and reports them as
 * clicks. Around a model reset the current cell is remembered in grid coordinates and then set
 * again within the new bounds. Column widths and row height are kept as well, because they are
 * applied again when the fixed rows change. The corner button is drawn through an event filter, as
 * Qt gives it no text of its own.
 */
#include "gui/source_grid_view.h"

#include "gui/cell_tool_tip.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QWheelEvent>

namespace zephrane {
namespace {

bool isNavigationKey(int key) {
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
    }
}

}  // namespace

SourceGridView::SourceGridView(QWidget* parent) : QTableView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setReadOnly(false);
    setWordWrap(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(true);  // the last column reaches the grid's edge
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A minimum of one pixel lets narrow widths and heights through that the style's own minimum
    // would raise.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionsClickable(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTabKeyNavigation(false);  // Tab leaves the grid, as it leaves every control
    // Qt makes the corner button itself and offers no accessor, so it is looked up among the
    // children. If none is found, corner_ stays null and the corner is left to Qt.
    if ((corner_ = findChild<QAbstractButton*>())) {
        corner_->setFocusPolicy(Qt::NoFocus);
        corner_->installEventFilter(this);
    }
}

void SourceGridView::setReadOnly(bool readOnly) {
    // Only the view's triggers change; the model goes on flagging its cells as editable.
    setEditTriggers(readOnly
                        ? QAbstractItemView::NoEditTriggers
                        : QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

void SourceGridView::setGridModel(SourceGridModel* model) {
    model_ = model;
    setModel(model);
    // Connected after setModel, because slots run in the order of their connection: the view's own
    // reset, which clears the current cell, must come before the cell is restored.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
            &SourceGridView::rememberCurrentCell);
    connect(model, &QAbstractItemModel::modelReset, this, &SourceGridView::restoreCurrentCell);
    connect(model, &SourceGridModel::fixedRowsChanged, this, &SourceGridView::showFixedRows);
    // The corner text belongs to no header section, so the corner needs a repaint of its own.
    connect(model, &QAbstractItemModel::headerDataChanged, this, [this] {
        viewport()->update();
        if (corner_) corner_->update();
    });
    showFixedRows();
    restoreCurrentCell();
}

int SourceGridView::currentGridRow() const {
    const QModelIndex current = currentIndex();
    // With no current cell the remembered position answers, which is 1 until a cell has been
    // remembered.
    return current.isValid() ? model_->gridRow(current.row()) : keptRow_;
}

int SourceGridView::currentGridColumn() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? model_->gridColumn(current.column()) : keptColumn_;
}

// Grid coordinates survive a change of the fixed rows: model row 3 under one fixed row is grid row
// 4, and is model row 4 once that fixed row is gone.
void SourceGridView::rememberCurrentCell() {
    keptColumn_ = currentGridColumn();
    keptRow_ = currentGridRow();
}

void SourceGridView::restoreCurrentCell() {
    // Without a cell to select, the lower bounds below would exceed the upper ones. Otherwise a
    // kept row 9 in a grid of 6 rows, one of them fixed, becomes grid row 5 and model row 4.
    if (!model_ || model_->rowCount() == 0 || model_->columnCount() == 0) return;
    const SourceGrid& grid = model_->grid();
    const int row = qBound(grid.fixedRows(), keptRow_, grid.rowCount() - 1);
    const int column = qBound(grid.fixedColumns(), keptColumn_, grid.columnCount() - 1);
    setCurrentIndex(model_->index(row - grid.fixedRows(), column - grid.fixedColumns()));
}

// Losing the fixed row resets the view, sizes included.
void SourceGridView::showFixedRows() {
    horizontalHeader()->setVisible(model_->grid().fixedRows() > 0);
    setColumnWidths(columnWidths_);
    if (rowHeight_ > 0) setRowHeight(rowHeight_);
}

void SourceGridView::setColumnWidths(const QList<int>& widths) {
    columnWidths_ = widths;
    if (widths.isEmpty()) return;
    verticalHeader()->setFixedWidth(widths.first());
    // The default comes first because it resizes the existing columns too and would overwrite
    // widths set before it. Widths of 40, 120 and 80 give the row header 40, model columns 0 and 1
    // get 120 and 80, and further columns 80.
    horizontalHeader()->setDefaultSectionSize(widths.last());
    for (int column = 1; column < widths.size(); ++column)
        setColumnWidth(column - 1, widths[column]);
}

void SourceGridView::setRowHeight(int height) {
    rowHeight_ = height;
    verticalHeader()->setDefaultSectionSize(height);
    horizontalHeader()->setFixedHeight(height);
}

void SourceGridView::mousePressEvent(QMouseEvent* event) {
    // Looked up before the base class handles the press, which may scroll another cell under the
    // same point.
    const QModelIndex pressed = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && pressed.isValid() && currentIndex() == pressed)
        emit cellClicked();
}

void SourceGridView::keyPressEvent(QKeyEvent* event) {
    // While an editor is open the arrows belong to its text, so no move is reported.
    if (!isNavigationKey(event->key()) || state() == QAbstractItemView::EditingState) {
        QTableView::keyPressEvent(event);
        return;
    }
    const QModelIndex before = currentIndex();
    QTableView::keyPressEvent(event);
    // A key at the grid's edge moves nothing and so reports nothing.
    if (currentIndex() != before) emit cellClicked();
}

void SourceGridView::wheelEvent(QWheelEvent* event) {
    // Fine-grained wheels send parts of a step, which add up here. With 120 to a step, two turns
    // of 80 make 160: one row up, and 40 is left for the next event.
    wheelRemainder_ += event->angleDelta().y();
    event->accept();
    while (qAbs(wheelRemainder_) >= QWheelEvent::DefaultDeltasPerStep) {
        const int step = wheelRemainder_ > 0 ? -1 : 1;
        wheelRemainder_ += step * QWheelEvent::DefaultDeltasPerStep;
        const QModelIndex current = currentIndex();
        // With no current cell its row and column are -1, and the bounds lead to the first row and
        // column. On the first or last row the target can be the current cell itself, and the
        // click is still reported.
        const QModelIndex target = model_->index(
            qBound(0, current.row() + step, model_->rowCount() - 1), qMax(0, current.column()));
        if (!target.isValid()) continue;
        setCurrentIndex(target);
        scrollTo(target);
        emit cellClicked();
    }
}

bool SourceGridView::eventFilter(QObject* watched, QEvent* event) {
    // The view watches its scroll bars too; only the corner is drawn here.
    if (watched == corner_ && model_) {
        if (event->type() == QEvent::Paint) {
            // Returning true afterwards keeps the button from painting over the caption.
            paintCorner(corner_);
            return true;
        }
        // The corner is a caption, not a button: a press there selects nothing.
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonRelease ||
            event->type() == QEvent::MouseButtonDblClick)
            return true;
    }
    return QTableView::eventFilter(watched, event);
}

bool SourceGridView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip && showCutTextTip(*this, static_cast<QHelpEvent*>(event)))
        return true;
    return QTableView::viewportEvent(event);
}

// The top-left fixed cell shows its text like the other fixed cells.
void SourceGridView::paintCorner(QWidget* corner) {
    QStyleOptionHeader option;
    option.initFrom(corner);
    // Replaces the state taken from the widget, so that hovering or disabling the view does not
    // change the caption's look.
    option.state = QStyle::State_Raised | QStyle::State_Enabled;
    option.rect = corner->rect();
    option.text = model_->cornerText();
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.orientation = Qt::Horizontal;
    QPainter painter(corner);
    corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
}

}  // namespace zephrane
