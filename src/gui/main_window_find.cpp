#include "gui/main_window.h"

#include "ui_main_window.h"

#include "core/error.h"
#include "gui/record_filter_model.h"
#include "gui/record_find_box.h"
#include "gui/record_finder.h"

// The Test section's find box: the viewer grid shows the records found, the count beside the
// box says how many, and the keys walk them.
namespace zephrane {

void MainWindow::makeFinder() {
    viewerFinder_ = std::make_unique<RecordFinder>(
        *viewerGridModel, [this](const std::optional<std::vector<int>>& rows) { showFound(rows); });
    connect(ui_->findBox, &QLineEdit::textChanged, viewerFinder_.get(), &RecordFinder::find);
    connect(ui_->findBox, &RecordFindBox::walked, this,
            [this](int rows) { ui_->viewerGrid->moveBy(rows); });
    connect(viewerFilter_, &QAbstractItemModel::modelReset, this, &MainWindow::showFindCount);
    showFindCount();
}

// The grid shows the rows found; a current record that is not among them gives way to the
// first that is, so that the edits and the picture always show a row of the grid.
void MainWindow::showFound(const std::optional<std::vector<int>>& rows) {
    viewerFilter_->showRows(rows);
    const int current = session_.viewerSet().currentRow();
    if (viewerFilter_->shownRecords() > 0 && viewerFilter_->shownRow(current) < 0)
        ui_->viewerGrid->moveBy(0);
}

// "12 of 3,953 records" while a text is found, "3,953 records" otherwise.
void MainWindow::showFindCount() {
    const RecordSet& set = session_.viewerSet();
    QString count;
    if (set.isActive()) {
        const int records = set.rowCount();
        const QString noun = records == 1 ? QStringLiteral("record") : QStringLiteral("records");
        count = viewerFilter_->showsEveryRow()
                    ? QStringLiteral("%1 %2").arg(counted(records), noun)
                    : QStringLiteral("%1 of %2 %3")
                          .arg(counted(viewerFilter_->shownRecords()), counted(records), noun);
    }
    showLabelText(ui_->findCount, count);
}

}  // namespace zephrane
