#include "gui/main_window.h"

#include "ui_main_window.h"

#include "chart/chart_layout.h"
#include "chart/generation.h"
#include "chart/vendor.h"
#include "core/error.h"
#include "core/file_reader.h"
#include "gui/background_work.h"
#include "packet/packet_file.h"

#include <QCloseEvent>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <limits>

// The export section in the window: the vendor box, Generate, Export, and the question asked
// before closing with work that no Export has saved.
namespace zephrane {
namespace {

// A chart that names thousands of missing files would bury the log; the first problems say
// enough, check in the batch tool lists them all.
constexpr qsizetype mostLogged = 200;

// What a generation on the worker found to tell, told on the window's thread.
struct GenerationReport {
    QStringList lines;  // the problems and the values cut, the first of them
    qsizetype problems = 0;
    bool unnamed = false;  // a cell named no picture
};

}  // namespace

// Vendor chosen: Generate and Export act only while the box names a vendor, so that a stray key
// never makes another column stand in for one.
void MainWindow::vendorChanged() {
    const bool named = chosenVendor().has_value();
    ui_->generateButton->setEnabled(named);
    ui_->exportButton->setEnabled(named);
}

std::optional<int> MainWindow::chosenVendor() const {
    return vendorIndexOf(ui_->vendorBox->currentText());
}

// Generate record set.
void MainWindow::generateRecordSet() {
    const std::optional<int> chosen = chosenVendor();
    if (!chosen) throw Error(QStringLiteral("Choose one of the seven vendors first"));
    work_->requireIdle();
    generate(*chosen, nullptr);
}

// Reads and decodes the vendor's pictures on the worker, from its own copy of the rows; the set
// is replaced, and `then` runs, only when every picture is sound. The window may change the
// grid meanwhile: the set counts as made from the split it started from.
void MainWindow::generate(int vendor, std::function<void()> then) {
    auto generation =
        std::make_shared<ChartSession::Generation>(session_.prepareGeneration(vendor));
    const qint64 rows = qMax(0, session_.rowBound() - 1);
    const QString vendorName = chart::vendorName(vendor).toString();
    work_->requireIdle();
    log(QStringLiteral("Generating the %1 records of %2 rows\u2026")
            .arg(vendorName, counted(rows)));
    work_->start(
        QStringLiteral("Generating %1 records").arg(vendorName), QStringLiteral("%v of %m rows"),
        [this, generation, rows, vendorName, then = std::move(then)](TaskProgress& progress) {
            progress.report(0, rows);
            auto report = std::make_shared<GenerationReport>();
            ChartListener listener;
            listener.problem = [&report](const PictureProblem& problem) {
                if (++report->problems <= mostLogged)
                    report->lines.append(describeProblem(problem));
                report->unnamed |= problem.picture.isEmpty();
            };
            listener.longValue = [&report](int row, int field) {
                report->lines.append(cutValueLine(row, field));
            };
            listener.progress = [&progress, rows](int row) { progress.report(row, rows); };
            auto records =
                std::make_shared<std::optional<VendorRecords>>(generation->run(listener));
            return BackgroundJob::Outcome{
                [this, generation, report, records, vendorName, then] {
                    for (const QString& line : report->lines)
                        log(line);
                    if (!*records) {
                        if (report->problems > mostLogged)
                            log(QStringLiteral("\u2026 and %1 more")
                                    .arg(counted(report->problems - mostLogged)));
                        throw Error(
                            QStringLiteral("%1: nothing was generated, and the record set is as it "
                                           "was: %2 of the log cannot be embedded.%3")
                                .arg(vendorName,
                                     report->problems == 1 ? QStringLiteral("the picture")
                                                           : QStringLiteral("the %1 pictures")
                                                                 .arg(counted(report->problems)),
                                     report->unnamed
                                         ? QStringLiteral(" Cells without a picture name "
                                                          "get one from \"4. Markup "
                                                          "empty cells\".")
                                         : QString()));
                    }
                    log(generationSummary(
                        session_.adoptGeneration(*generation, std::move(**records)),
                        RowList::Shortened));
                    log(QStringLiteral("done"));
                    if (then) then();
                },
                {}};
        });
}

// Export record set to XML. A set made for another vendor than the box names is saved only
// once the user says which is meant.
void MainWindow::exportRecordSet() {
    if (!session_.exportSet().isActive())
        throw Error(
            QStringLiteral("There is nothing to export yet: generate the record set first"));
    work_->requireIdle();
    if (!exportsVendorShown()) return;
    if (const std::optional<QString> path = exportDialog_.execute(this)) exportTo(*path);
}

// Whether the set as it is is to be exported: when the vendor box names another vendor than the
// set's, or what the set was made from changed since (the split, the picture folder, the vendor
// column's cells), the user chooses between the set as it is and a new one, which is then
// generated and exported.
bool MainWindow::exportsVendorShown() {
    const std::optional<int> shown = chosenVendor();
    const std::optional<int>& held = session_.exportVendor();
    if (!shown || !held) return true;
    const bool sameVendor = *shown == *held;
    const QString outdated = session_.exportOutdated();
    if (sameVendor && outdated.isEmpty()) return true;
    const QString heldName = chart::vendorName(*held).toString();
    const QString shownName = chart::vendorName(*shown).toString();
    const QString text =
        outdated.isEmpty()
            ? QStringLiteral("The record set holds the %1 records, but the vendor box names %2.")
                  .arg(heldName, shownName)
            : QStringLiteral("The record set holds the %1 records as made before: %2.")
                  .arg(heldName, outdated);
    QMessageBox question(QMessageBox::Question, ActionRunner::boxTitle(), text,
                         QMessageBox::NoButton, this);
    QPushButton* keep = question.addButton(QStringLiteral("Export the %1 records").arg(heldName),
                                           QMessageBox::AcceptRole);
    QPushButton* regenerate = question.addButton(
        QStringLiteral("Generate for %1 first").arg(shownName), QMessageBox::AcceptRole);
    QPushButton* cancel = question.addButton(QMessageBox::Cancel);
    question.setDefaultButton(regenerate);
    question.setEscapeButton(cancel);
    question.exec();
    if (question.clickedButton() == regenerate)
        generate(*shown, [this] { runner_.run([this] { exportRecordSet(); }); });
    return question.clickedButton() == keep;
}

// The file is written whole on the worker, from the set's records as they were, and replaces the
// old one on the window's thread, only when the save was not cancelled by then: a cancelled
// save leaves it as it was.
void MainWindow::exportTo(const QString& path) {
    auto saved = std::make_shared<ChartSession::Export>(session_.prepareExport(path));
    const QString vendor = chart::vendorName(session_.exportVendor().value_or(0)).toString();
    const qsizetype count = qsizetype(saved->records.size());
    const QString records =
        QStringLiteral("%1 %2 %3")
            .arg(counted(count), vendor,
                 count == 1 ? QStringLiteral("record") : QStringLiteral("records"));
    work_->start(
        QStringLiteral("Saving %1").arg(records), QString(),
        [this, saved, records](TaskProgress& progress) {
            auto file = std::make_shared<PendingFile>(
                pendingPacketFile(saved->path, saved->fields, saved->records));
            progress.stopIfCancelled();
            return BackgroundJob::Outcome{
                [this, saved, file, records] {
                    file->commit();
                    session_.exported();
                    log(QStringLiteral("Saved %1 to %2")
                            .arg(records, QDir::toNativeSeparators(fullPath(saved->path))));
                },
                {}};
        });
}

// Closing with a generated or edited set that was not exported since asks first, once. Long
// work that runs is cancelled first, and leaves nothing.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (work_->isBusy()) {
        work_->cancel();
        work_->waitForEnd(std::numeric_limits<int>::max());
    }
    if (closeWhenExported_) {
        // The close question's Export runs: the window closes once it has saved.
        event->ignore();
        return;
    }
    // Text typed into an export edit and not yet written is an edit too; text that does not fit
    // its field keeps the window open with the error shown.
    const bool written = runner_.run([this] {
        if (session_.exportSet().isActive()) session_.exportSet().postPending();
    });
    if (!written || (session_.unexported() && !askToExportBeforeClosing()))
        event->ignore();
    else
        event->accept();
}

// Whether the window may close: the user exported the set or let it go.
bool MainWindow::askToExportBeforeClosing() {
    QMessageBox question(QMessageBox::Question, ActionRunner::boxTitle(),
                         QStringLiteral("The generated record set has not been exported. "
                                        "Export it before closing?"),
                         QMessageBox::NoButton, this);
    QPushButton* exportChoice =
        question.addButton(QStringLiteral("Export"), QMessageBox::AcceptRole);
    QPushButton* discard = question.addButton(QMessageBox::Discard);
    QPushButton* cancel = question.addButton(QMessageBox::Cancel);
    question.setDefaultButton(exportChoice);
    question.setEscapeButton(cancel);
    question.exec();
    if (question.clickedButton() == discard) return true;
    if (question.clickedButton() != exportChoice) return false;
    closeWhenExported_ = true;
    runner_.run([this] { exportRecordSet(); });
    closeOnceExported();
    return false;
}

// Whatever the user saves through the close question, generated first or not, the window then
// closes; an Export cancelled or failed keeps it open, as Cancel does.
void MainWindow::closeOnceExported() {
    if (!closeWhenExported_ || work_->isBusy()) return;
    closeWhenExported_ = false;
    if (!session_.unexported()) QTimer::singleShot(0, this, &QWidget::close);
}

}  // namespace zephrane
