/*
 * Shows records as a table and turns mouse, wheel and key input into moves of the set's current
 * record. The input handlers work out a row, moveTo() and moveToRecord() bring the set there
 * through the action runner, and the selection follows when the model reports the new current row
 * to showSelection(). Two row numberings meet here: rows shown, which the view and the filter
 * model count, and record rows, which the set and the thumbnails use. setRecordModel() has to be
 * called before setRowHeight() and before the grid is first drawn or clicked, as these use the
 * pointers it sets.
 */
#include "gui/record_grid_view.h"

#include "core/emoji_fields.h"
#include "gui/action_runner.h"
#include "gui/cell_tool_tip.h"
#include "gui/thumbnail_delegate.h"
#include "gui/thumbnail_loader.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>

namespace zephrane {

RecordGridView::RecordGridView(QWidget* parent) : QTableView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTabKeyNavigation(false);  // Tab leaves the grid, as it leaves every control
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The columns take the grid's width: the number and the picture's kind and size as wide as
    // they need, the code and the name sharing the rest.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Keeps the style's own minimum from widening a column that is meant to be narrower.
    horizontalHeader()->setMinimumSectionSize(1);
}

void RecordGridView::setRecordModel(RecordFilterModel* model, ActionRunner* runner) {
    model_ = model;
    runner_ = runner;
    // The model comes before the resize modes of single columns below, which need sections that
    // exist.
    setModel(model);
    thumbnails_ = new ThumbnailLoader(model->records(), this);
    thumbnailCells_ = new ThumbnailDelegate(*thumbnails_, this);
    setItemDelegateForColumn(imageField, thumbnailCells_);
    connect(thumbnails_, &ThumbnailLoader::made, viewport(), qOverload<>(&QWidget::update));
    horizontalHeader()->setSectionResizeMode(noField, QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(imageField, QHeaderView::ResizeToContents);
    connect(&model->records(), &RecordTableModel::currentRowChanged, this,
            &RecordGridView::showSelection);
    // The number column fits the whole set, not the rows shown of it.
    connect(&model->records(), &QAbstractItemModel::modelReset, this,
            &RecordGridView::fitNumberColumn);
    // Connected after setModel(), so it runs after the view's own reset, which drops the
    // selection.
    connect(model, &QAbstractItemModel::modelReset, this, &RecordGridView::showSelection);
    fitNumberColumn();
    showSelection();
}

void RecordGridView::setRowHeight(int height) {
    verticalHeader()->setDefaultSectionSize(height);
    fitThumbnails();
}

void RecordGridView::fitThumbnails() {
    // Rows of 34 pixels give a side of 32; on a screen with a pixel ratio of 1.5 the loader is
    // asked for 48 device pixels, while the delegate keeps 32.
    const int side = qMax(1, verticalHeader()->defaultSectionSize() - 2);
    thumbnailCells_->setSide(side);
    thumbnails_->setSide(qRound(side * devicePixelRatioF()), devicePixelRatioF());
}

// The rows in view, and only those, have their thumbnails made, whenever the grid is drawn.
void RecordGridView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (!model_->recordSet().isActive() || model_->rowCount() == 0) return;
    // rowAt() gives -1 where no row lies. At the top that is taken as row 0; at the bottom it
    // means that the rows end above the viewport's edge, so the last row shown is used.
    const int first = qMax(0, rowAt(0));
    int last = rowAt(viewport()->height() - 1);
    if (last < 0) last = model_->rowCount() - 1;
    std::vector<int> rows;
    for (int row = first; row <= last; ++row)
        rows.push_back(model_->recordRow(row));
    thumbnails_->want(rows);
}

bool RecordGridView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The reason for a missing picture goes before the tip for cut text; when neither applies,
        // the event takes the view's usual way.
        if (showThumbnailProblem(help) || showCutTextTip(*this, help)) return true;
    }
    return QTableView::viewportEvent(event);
}

// A picture that cannot be shown gives its reason where its thumbnail would be.
bool RecordGridView::showThumbnailProblem(QHelpEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    const QVariant row = index.data(RecordTableModel::RecordRowRole);
    // The row is invalid both beside the cells and on the empty row of a set without records.
    if (index.column() != imageField || !row.isValid()) return false;
    const BoxPicture* thumbnail = thumbnails_->find(row.toInt());
    if (!thumbnail || thumbnail->problem.isEmpty()) return false;
    QToolTip::showText(event->globalPos(), plainToolTip(thumbnail->problem), viewport(),
                       visualRect(index));
    return true;
}

void RecordGridView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // Font and screen changes may arrive before setRecordModel(), when there is neither a model to
    // measure nor a delegate to size.
    if (event->type() == QEvent::FontChange && model_) fitNumberColumn();
    if (event->type() == QEvent::ScreenChangeInternal && model_) fitThumbnails();
}

// The number column is as wide as the set's longest number, wherever it stands: fitted to the
// rows in view alone, a six-digit number further down would be cut.
void RecordGridView::fitNumberColumn() {
    const RecordSet& set = model_->recordSet();
    // Counts characters, not pixels: if 104233 is the longest number, the column is measured with
    // six 8s. It stays 0 for a closed set, and the caption alone then sets the width.
    qsizetype longest = 0;
    if (set.isActive() && set.findField(u"No") == noField) {
        for (int row = 0; row < set.rowCount(); ++row) {
            const Value& number = set.valueAt(row, noField);
            if (number.isInteger())
                longest = qMax(longest, QString::number(number.integer()).size());
        }
    }
    const QString header = model_->headerData(noField, Qt::Horizontal, Qt::DisplayRole).toString();
    const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 4;
    horizontalHeader()->resizeSection(
        noField, qMax(fontMetrics().horizontalAdvance(QString(longest, u'8')),
                      horizontalHeader()->fontMetrics().horizontalAdvance(header)) +
                     margin);
}

// The selected row is the set's current record; with none, the grid's first row. A current
// record that is not shown leaves no row selected.
void RecordGridView::showSelection() {
    const int current = model_->recordSet().currentRow();
    const int shown = current < 0 ? 0 : model_->shownRow(current);
    // A record that is filtered out gives a negative row; a model without rows fails the second
    // test, as 0 >= 0.
    if (shown < 0 || shown >= model_->rowCount()) {
        setCurrentIndex(QModelIndex());
        return;
    }
    // The column last clicked is kept while the row moves, held within the columns there are now.
    const QModelIndex row =
        model_->index(shown, qBound(0, selectedColumn_, model_->columnCount() - 1));
    setCurrentIndex(row);
    scrollTo(row);
}

// The sum may lie outside the rows, as moveTo() bounds it: with 10 rows shown, a step of 5 from
// row 8 asks for 13 and ends at row 9.
void RecordGridView::moveBy(int rows) {
    const int at = model_->shownRow(model_->recordSet().currentRow());
    moveTo(at < 0 ? 0 : at + rows);
}

// Moves to a row shown, or to the nearest end.
void RecordGridView::moveTo(int shownRow) {
    const int shown = model_->shownRecords();
    // With no records the upper bound below would be -1, less than the lower one, which qBound()
    // does not allow.
    if (shown == 0) return;
    moveToRecord(model_->recordRow(qBound(0, shownRow, shown - 1)));
}

void RecordGridView::moveToRecord(int row) {
    RecordSet& set = model_->recordSet();
    if (!set.isActive()) return;
    // If the runner reports that the move did not succeed, the press is forgotten, so that its
    // release does not count as a click.
    if (!runner_->run([&] { set.moveTo(row); })) pressedRow_ = -1;
}

void RecordGridView::keyboardSearch(const QString& search) {
    if (search.isEmpty()) return;
    // Keys within the input interval add up: "a" and then "b" look for "ab", but after a longer
    // pause for "b" alone. A text that matches nothing is kept too, until a pause or a click
    // clears it.
    if (!lastSearch_.isValid() || lastSearch_.elapsed() > QApplication::keyboardInputInterval())
        searched_.clear();
    lastSearch_.start();
    searched_ += search;
    const int column = qBound(0, selectedColumn_, model_->columnCount() - 1);
    // Starts at the top for each key, so the first match wins wherever the current record stands.
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->index(row, column)
                .data()
                .toString()
                .startsWith(searched_, Qt::CaseInsensitive)) {
            moveTo(row);
            return;
        }
    }
}

int RecordGridView::pageRows() const {
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    // Only whole rows count: 305 pixels with rows of 30 make a page of 10. At least one row is
    // returned, so that the page keys still move in a very low grid.
    return qMax(1, viewport()->height() / rowHeight);
}

void RecordGridView::mousePressEvent(QMouseEvent* event) {
    pressedRow_ = -1;
    // Asked before setFocus(), so that a refused focus change leaves the focus, the selection and
    // the current record alone.
    if (event->button() != Qt::LeftButton || runner_->focusChangeRefused()) return;
    const int row = rowAt(int(event->position().y()));
    if (row < 0) return;
    setFocus(Qt::MouseFocusReason);
    // Set before moveToRecord(), which takes it back when the move fails.
    pressedRow_ = row;
    // Right of the last column columnAt() gives -1, which counts as the first column.
    selectedColumn_ = qMax(0, columnAt(int(event->position().x())));
    searched_.clear();
    moveToRecord(model_->recordRow(row));
}

void RecordGridView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pressedRow_ < 0) return;
    // Cleared before the signal, so that one press reports at most one click.
    pressedRow_ = -1;
    emit recordClicked();
}

void RecordGridView::mouseDoubleClickEvent(QMouseEvent*) {
    // The second press of a double click comes here instead of to mousePressEvent(), so its
    // release finds no pressed row and the pair reports a single click.
    pressedRow_ = -1;
}

// The navigation keys are kept from QTableView, which would move its own selection without moving
// the set's current record. Other keys go on to it, and from there typed characters reach
// keyboardSearch().
void RecordGridView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
            moveBy(-1);
            break;
        case Qt::Key_Down:
            moveBy(1);
            break;
        case Qt::Key_Home:
            moveTo(0);
            break;
        case Qt::Key_End:
            moveTo(model_->shownRecords() - 1);
            break;
        case Qt::Key_PageUp:
            moveBy(-pageRows());
            break;
        case Qt::Key_PageDown:
            moveBy(pageRows());
            break;
        default:
            QTableView::keyPressEvent(event);
            return;
    }
}

void RecordGridView::wheelEvent(QWheelEvent* event) {
    // Fine wheels and touchpads send parts of a step, which are added up here. With steps of 120,
    // a delta of -300 moves two rows down and leaves -60 for the next event.
    wheelRemainder_ += event->angleDelta().y();
    event->accept();
    while (qAbs(wheelRemainder_) >= QWheelEvent::DefaultDeltasPerStep) {
        const bool down = wheelRemainder_ < 0;
        wheelRemainder_ += (down ? 1 : -1) * QWheelEvent::DefaultDeltasPerStep;
        moveBy(down ? 1 : -1);
    }
}

}  // namespace zephrane
