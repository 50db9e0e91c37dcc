#include "gui/main_window.h"

#include "ui_main_window.h"

#include "chart/table_split.h"
#include "chart/text_table.h"
#include "core/error.h"
#include "gui/background_work.h"
#include "gui/cell_tool_tip.h"
#include "gui/chart_text_box.h"
#include "lists/list_kind.h"

#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <QThread>

// The chart in the window: opening it (a published list of emoji opens as one too), reopening
// it, showing it as the session holds it, a long paste, and splitting it into the grid.
namespace zephrane {

// Open CSV.
void MainWindow::openChart() {
    if (!mayLoseEdits(QStringLiteral("Open another chart"), QStringLiteral("Open"))) return;
    if (const std::optional<QString> path = chartDialog_.execute(this)) openChart(*path);
}

// Opening a chart clears the grid and the preview, so that nothing split from an earlier chart
// is generated from; one that fails to load changes nothing. A published list of emoji opens where
// a chart does, told by what it holds: a test file as the chart it becomes, a saved page by
// unpacking it into a chart and a folder of pictures.
void MainWindow::openChart(const QString& path) {
    lists::ListKind kind = lists::ListKind::Neither;
    try {
        kind = lists::listKindOfFile(path);
    } catch (const FileError&) {
        // Opening it as a chart says what is wrong with it.
    }
    if (kind == lists::ListKind::Page) {
        importPage(path);
        return;
    }
    if (kind == lists::ListKind::TestFile) {
        openTestFile(path);
        return;
    }
    if (const QString note = session_.openChart(path); !note.isEmpty()) log(note);
}

// Reopen: the chart's file read again, after asking when that would drop edits of its text.
void MainWindow::reopenChart() {
    if (!session_.chartPath() ||
        !mayLoseEdits(QStringLiteral("Read the file again"), QStringLiteral("Reopen")))
        return;
    openChart(*session_.chartPath());
}

// Whether text typed into the chart's box may go: asked when there is any.
bool MainWindow::mayLoseEdits(const QString& action, const QString& button) {
    return !session_.textEdited() ||
           askToLoseEdits(
               QStringLiteral("The chart's text was edited. %1 and lose the edits?").arg(action),
               button);
}

// Asks before an action drops edits, Cancel first.
bool MainWindow::askToLoseEdits(const QString& text, const QString& button) {
    QMessageBox question(QMessageBox::Question, ActionRunner::boxTitle(), text,
                         QMessageBox::NoButton, this);
    QPushButton* go = question.addButton(button, QMessageBox::AcceptRole);
    QPushButton* cancel = question.addButton(QMessageBox::Cancel);
    question.setDefaultButton(cancel);
    question.setEscapeButton(cancel);
    question.exec();
    return question.clickedButton() == go;
}

// The window follows the session: whatever changed in it is shown again, the preview included,
// so that it always shows the grid's row as it now is.
void MainWindow::sessionChanged(ChartSession::Change change) {
    switch (change) {
        case ChartSession::Change::Chart:
            showChart();
            break;
        case ChartSession::Change::Grid:
            showRowBound();
            if (previewedRow_) previewCurrentRow();
            break;
        case ChartSession::Change::PictureFolder:
            showPictureFolder();
            if (previewedRow_) previewCurrentRow();
            break;
        case ChartSession::Change::ExportSet:
            break;
    }
}

// The chart as the session holds it: its path, its text and its row bound; the preview emptied.
void MainWindow::showChart() {
    const QString path = session_.chartPath().value_or(QString());
    showLabelText(ui_->chartPathLabel, path);
    ui_->chartPathLabel->setToolTip(plainToolTip(path));
    {
        const QScopedValueRollback showing(showingChart_, true);
        ui_->chartText->showText(session_.chartText());
    }
    showRowBound();
    previewedRow_.reset();
    previewLoader_.forget();
    showNumber(QString());
    showName(QString());
    clearPictures();
    updateReopen();
}

// The spin box shows the session's row bound as its upper limit.
void MainWindow::showRowBound() {
    ui_->rowSpin->setUpperBound(session_.rowBound());
    ui_->rowSpin->setLowerBound(1);
}

void MainWindow::updateReopen() {
    ui_->reopenButton->setEnabled(session_.chartPath().has_value());
}

// A long paste is laid into a document on the worker, as laying a chart of megabytes into the
// box would leave the window unanswered; the box takes it unless its text changed meanwhile.
void MainWindow::pasteLongText(const QString& text) {
    const QTextDocument* pastedInto = ui_->chartText->document();
    const int revision = pastedInto->revision();
    const QFont font = ui_->chartText->font();
    QThread* window = thread();
    work_->start(QStringLiteral("Pasting %1 characters").arg(counted(text.size())), QString(),
                 [=, this](TaskProgress&) {
                     auto document = std::make_shared<std::unique_ptr<QTextDocument>>(
                         ChartTextBox::buildDocument(text, font, window));
                     return BackgroundJob::Outcome{
                         [this, document, pastedInto, revision] {
                             if (ui_->chartText->document() != pastedInto ||
                                 pastedInto->revision() != revision) {
                                 throw Error(
                                     QStringLiteral("The chart's text was changed while the paste "
                                                    "was taken in: nothing was pasted"));
                             }
                             ui_->chartText->takeDocument(std::move(*document));
                         },
                         {}};
                 });
}

// The text as the box shows it: its blocks, one a line. The box would take a U+2028 inside a
// line for a break of its own, but only in its drawing: the raw text keeps it.
QString MainWindow::shownChartText() const {
    QString text = ui_->chartText->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// Memo -> StringList.
// The log says how many rows the text gave, and which last line was left out: a chart typed
// without a closing line would otherwise lose its last emoji without a word.
void MainWindow::splitChart() {
    for (int row : session_.splitChart([this] { return shownChartText(); }))
        log(lineCutMessage(row));
    const int rows = qMax(0, session_.rowBound() - 1);
    const QString& text = session_.chartText();
    const QString last = text.mid(text.lastIndexOf(u'\n') + 1);
    log(QStringLiteral("Split %1 %2; the first line is the captions, and the last line, \"%3\", "
                       "is never a row")
            .arg(counted(rows), rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"),
                 quoted(last, 60)));
}

}  // namespace zephrane
