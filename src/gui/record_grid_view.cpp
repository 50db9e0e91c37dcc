#include "gui/record_grid_view.h"

#include "core/emoji_fields.h"
#include "gui/action_runner.h"
#include "gui/cell_tool_tip.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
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
    horizontalHeader()->setMinimumSectionSize(1);
}

void RecordGridView::setRecordModel(RecordTableModel* model, ActionRunner* runner) {
    model_ = model;
    runner_ = runner;
    setModel(model);
    horizontalHeader()->setSectionResizeMode(noField, QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(imageField, QHeaderView::ResizeToContents);
    connect(model, &RecordTableModel::currentRowChanged, this, &RecordGridView::showSelection);
    connect(model, &QAbstractItemModel::modelReset, this, &RecordGridView::fitNumberColumn);
    connect(model, &QAbstractItemModel::modelReset, this, &RecordGridView::showSelection);
    fitNumberColumn();
    showSelection();
}

bool RecordGridView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip && showCutTextTip(*this, static_cast<QHelpEvent*>(event)))
        return true;
    return QTableView::viewportEvent(event);
}

void RecordGridView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange && model_) fitNumberColumn();
}

// The number column is as wide as the set's longest number, wherever it stands: fitted to the
// rows in view alone, a six-digit number further down would be cut.
void RecordGridView::fitNumberColumn() {
    const RecordSet& set = model_->recordSet();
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

// The selected row is the set's current record; with none, the grid's first row.
void RecordGridView::showSelection() {
    const int current = model_->recordSet().currentRow();
    const QModelIndex row = model_->index(qBound(0, current, model_->rowCount() - 1),
                                          qBound(0, selectedColumn_, model_->columnCount() - 1));
    setCurrentIndex(row);
    scrollTo(row);
}

void RecordGridView::moveRecord(const std::function<void(RecordSet&)>& move) {
    RecordSet& set = model_->recordSet();
    if (!set.isActive()) return;
    if (!runner_->run([&] { move(set); })) pressedRow_ = -1;
}

void RecordGridView::keyboardSearch(const QString& search) {
    if (search.isEmpty()) return;
    if (!lastSearch_.isValid() || lastSearch_.elapsed() > QApplication::keyboardInputInterval())
        searched_.clear();
    lastSearch_.start();
    searched_ += search;
    const int column = qBound(0, selectedColumn_, model_->columnCount() - 1);
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->index(row, column)
                .data()
                .toString()
                .startsWith(searched_, Qt::CaseInsensitive)) {
            moveRecord([row](RecordSet& set) { set.moveTo(row); });
            return;
        }
    }
}

int RecordGridView::pageRows() const {
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    return qMax(1, viewport()->height() / rowHeight);
}

void RecordGridView::mousePressEvent(QMouseEvent* event) {
    pressedRow_ = -1;
    if (event->button() != Qt::LeftButton || runner_->focusChangeRefused()) return;
    const int row = rowAt(int(event->position().y()));
    if (row < 0) return;
    setFocus(Qt::MouseFocusReason);
    pressedRow_ = row;
    selectedColumn_ = qMax(0, columnAt(int(event->position().x())));
    searched_.clear();
    moveRecord([row](RecordSet& set) { set.moveTo(row); });
}

void RecordGridView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pressedRow_ < 0) return;
    pressedRow_ = -1;
    emit recordClicked();
}

void RecordGridView::mouseDoubleClickEvent(QMouseEvent*) {
    pressedRow_ = -1;
}

void RecordGridView::keyPressEvent(QKeyEvent* event) {
    std::function<void(RecordSet&)> move;
    switch (event->key()) {
        case Qt::Key_Up:
            move = [](RecordSet& set) { set.prior(); };
            break;
        case Qt::Key_Down:
            move = [](RecordSet& set) { set.next(); };
            break;
        case Qt::Key_Home:
            move = [](RecordSet& set) { set.first(); };
            break;
        case Qt::Key_End:
            move = [](RecordSet& set) { set.last(); };
            break;
        case Qt::Key_PageUp:
            move = [rows = pageRows()](RecordSet& set) {
                set.moveTo(qMax(0, set.currentRow() - rows));
            };
            break;
        case Qt::Key_PageDown:
            move = [rows = pageRows()](RecordSet& set) {
                set.moveTo(qMin(set.rowCount() - 1, set.currentRow() + rows));
            };
            break;
        default:
            QTableView::keyPressEvent(event);
            return;
    }
    moveRecord(move);
}

void RecordGridView::wheelEvent(QWheelEvent* event) {
    wheelRemainder_ += event->angleDelta().y();
    event->accept();
    while (qAbs(wheelRemainder_) >= QWheelEvent::DefaultDeltasPerStep) {
        const bool down = wheelRemainder_ < 0;
        wheelRemainder_ += (down ? 1 : -1) * QWheelEvent::DefaultDeltasPerStep;
        moveRecord([down](RecordSet& set) { down ? set.next() : set.prior(); });
    }
}

}  // namespace zephrane
