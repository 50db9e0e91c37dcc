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
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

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

// The file the Export dialog proposes: named for the chart and the vendor, as
// "emoji-test-Goog.xml", so that sets of several vendors from one chart are told apart, and
// beside the chart.
QString proposedExportFile(const std::optional<QString>& chartPath, int vendor) {
    const QString vendorName = chart::vendorName(vendor).toString();
    if (!chartPath) return vendorName + QStringLiteral(".xml");
    const QFileInfo chart(*chartPath);
    return chart.absoluteDir().filePath(chart.completeBaseName() + u'-' + vendorName +
                                        QStringLiteral(".xml"));
}

}  // namespace

// Vendor chosen: Generate and Export act only while the box names a vendor, so that a stray key
// never makes another column stand in for one.
void MainWindow::vendorChanged() {
    updateActions();
}

// The buttons of what would be refused now look so: Generate and Export while no vendor is named
// or the chart's work runs, Generate while the size box holds no size, markup while the chart's
// work runs, Load and Save sheet while the viewer's work runs. The refusal itself stays where
// the action is.
void MainWindow::updateActions() {
    const bool named = chosenVendor().has_value();
    const bool chartIdle = !work_->isBusy();
    // A button disabled with the focus would pass it on to the next control, perhaps an edit
    // that the next key changes: the window keeps it instead.
    const auto enable = [this](QPushButton* button, bool enabled) {
        if (!enabled && button->hasFocus()) setFocus();
        button->setEnabled(enabled);
    };
    enable(ui_->generateButton, named && chartIdle && session_.pictureSize().has_value());
    enable(ui_->exportButton, named && chartIdle);
    enable(ui_->markupButton, chartIdle);
    enable(ui_->loadButton, !viewerWork_->isBusy());
    enable(ui_->saveSheetButton, !viewerWork_->isBusy());
}

std::optional<int> MainWindow::chosenVendor() const {
    return vendorIndexOf(ui_->vendorBox->currentText());
}

// Generate record set.
void MainWindow::generateRecordSet() {
    const std::optional<int> chosen = chosenVendor();
    if (!chosen) {
        QStringList vendors;
        for (int vendor = 0; vendor < chart::vendorCount; ++vendor)
            vendors.append(chart::vendorName(vendor).toString());
        throw Error(QStringLiteral("Choose one of the vendors first: %1 or %2")
                        .arg(vendors.mid(0, vendors.size() - 1).join(QStringLiteral(", ")),
                             vendors.last()));
    }
    work_->requireIdle();
    generate(*chosen, nullptr);
}

// Reads and decodes the vendor's pictures on the worker, from its own copy of the rows; the set
// is replaced, and `then` runs, only when every picture is sound. The window may change the
// grid meanwhile: the set counts as made from the split it started from.
void MainWindow::generate(int vendor, std::function<void()> then) {
    auto generation =
        std::make_shared<ChartSession::Generation>(session_.prepareGeneration(vendor));
    const ChartSession::Revisions startedFrom = session_.revisions();
    const qint64 rows = qMax(0, session_.rowBound() - 1);
    const QString vendorName = chart::vendorName(vendor).toString();
    work_->requireIdle();
    if (session_.exportEdited() &&
        !askToLoseEdits(QStringLiteral("The record set was edited, and no file holds the edits. "
                                       "Generate the %1 records anew and lose them?")
                            .arg(vendorName),
                        QStringLiteral("Generate")))
        return;
    const PictureSize& size = generation->size;
    const QString atSize =
        size.side == 0
            ? QString()
            : QStringLiteral(" with pictures of %1 pixels%2")
                  .arg(size.side)
                  .arg(size.up ? QStringLiteral(", the smaller ones scaled up") : QString());
    log(QStringLiteral("Generating the %1 records of %2 rows%3\u2026")
            .arg(vendorName, counted(rows), atSize));
    work_->start(
        QStringLiteral("Generating %1 records").arg(vendorName), QStringLiteral("%v of %m rows"),
        [this, generation, rows, vendorName, startedFrom,
         then = std::move(then)](TaskProgress& progress) {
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
            auto records =
                std::make_shared<std::optional<VendorRecords>>(generation->run(listener));
            return BackgroundJob::Outcome{
                [this, generation, report, records, vendorName, startedFrom, then] {
                    for (const QString& line : report->lines)
                        log(line);
                    if (!*records) {
                        if (report->problems > mostLogged)
                            log(QStringLiteral("\u2026 and %1 more")
                                    .arg(counted(report->problems - mostLogged)));
                        throw Error(
                            QStringLiteral("%1: nothing was generated, and the record set is as it "
                                           "was: %2 listed in the log cannot be embedded.%3")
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
                    if (session_.unexported() &&
                        session_.revisions().exportSet != startedFrom.exportSet &&
                        !askToTakeResult(
                            QStringLiteral("The record set was edited while the %1 records were "
                                           "generated: keep the edits, or take the new set?")
                                .arg(vendorName),
                            QStringLiteral("Keep the edits"), QStringLiteral("Take the new set"))) {
                        log(QStringLiteral("%1: the record set was kept as edited; the records "
                                           "generated were dropped")
                                .arg(vendorName));
                        return;
                    }
                    log(generationSummary(
                        session_.adoptGeneration(*generation, std::move(**records)),
                        RowList::Shortened));
                    releaseFreedMemory();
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
    switch (askWhichSetToExport()) {
        case SetToExport::AsItIs:
            if (const std::optional<QString> path = chooseExportFile()) exportTo(*path);
            return;
        case SetToExport::New:
            generateThenExport();
            return;
        case SetToExport::None:
            return;
    }
}

// A set for the vendor the box names, made first and then exported.
void MainWindow::generateThenExport() {
    generate(*chosenVendor(), [this] { runner_.run([this] { exportRecordSet(); }); });
}

std::optional<QString> MainWindow::chooseExportFile() {
    const std::optional<int>& vendor = session_.exportVendor();
    const QString proposed =
        vendor ? proposedExportFile(session_.exportChartPath(), *vendor) : QString();
    return exportDialog_.execute(this, proposed);
}

// Whether Export asks first which set to save: the vendor box names another vendor than the
// set's, or what the set was made from changed since.
bool MainWindow::exportAsksWhichSet() const {
    const std::optional<int> shown = chosenVendor();
    const std::optional<int>& held = session_.exportVendor();
    return shown && held && (*shown != *held || !session_.exportOutdated().isEmpty());
}

// Which set to export: when the vendor box names another vendor than the set's, or what the set
// was made from changed since (the split, the picture folder, the vendor column's cells), the
// user chooses between the set as it is and a new one; otherwise the set as it is.
MainWindow::SetToExport MainWindow::askWhichSetToExport() {
    if (!exportAsksWhichSet()) return SetToExport::AsItIs;
    const int shown = *chosenVendor();
    const int held = *session_.exportVendor();
    const QString outdated = session_.exportOutdated();
    const QString heldName = chart::vendorName(held).toString();
    const QString shownName = chart::vendorName(shown).toString();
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
    if (question.clickedButton() == keep) return SetToExport::AsItIs;
    if (question.clickedButton() == regenerate) return SetToExport::New;
    return SetToExport::None;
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
        QStringLiteral("Saving %1").arg(records), QStringLiteral("%v of %m records"),
        [this, saved, records](TaskProgress& progress) {
            auto file = std::make_shared<PendingFile>(
                pendingPacketFile(saved->path, saved->fields, saved->records));
            progress.stopIfRequested();
            return BackgroundJob::Outcome{
                [this, saved, file, records] {
                    file->commit();
                    const QString shown = QDir::toNativeSeparators(fullPath(saved->path));
                    if (session_.exported(*saved)) {
                        log(QStringLiteral("Saved %1 to %2").arg(records, shown));
                    } else {
                        log(QStringLiteral("Saved %1 to %2 as they were when the save began; "
                                           "what was edited since is not in the file and is "
                                           "still to be exported")
                                .arg(records, shown));
                    }
                },
                {}};
        });
}

// Closing asks first, with the work that runs going on meanwhile, so that Cancel keeps both: a
// generated or edited set that was not exported since asks whether to export it. Only once the
// window is to close is its work stopped, and it closes when the work has ended and left
// nothing.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (closing_ == Closing::Now) {
        event->accept();
        return;
    }
    event->ignore();
    if (closing_ != Closing::No) return;  // an Export or a stop for closing runs
    // Text typed into an export edit and not yet written is an edit too; text that does not fit
    // its field keeps the window open with the error shown.
    const bool written = runner_.run([this] {
        if (session_.exportSet().isActive()) session_.exportSet().postPending();
        if (session_.viewerSet().isActive()) session_.viewerSet().postPending();
    });
    if (!written) return;
    // The questions are answered against the window as it is now: work that ends meanwhile is
    // taken in only afterwards, and not at all when the window closes.
    struct Held {
        MainWindow& window;
        explicit Held(MainWindow& held) : window(held) {
            window.work_->hold();
            window.viewerWork_->hold();
        }
        ~Held() {
            window.work_->release();
            window.viewerWork_->release();
        }
    };
    std::optional<Held> held(std::in_place, *this);
    if (!mayCloseLosingEdits()) return;
    if (session_.unexported()) {
        const std::optional<bool> exportFirst = askToExportBeforeClosing();
        if (!exportFirst) return;
        if (*exportFirst) {
            // Which set, and the file, are chosen while the work is held: a question or a dialog
            // cancelled calls the close off and leaves the work going. Then the work stops and
            // the set is saved as it is, or a new one is made and saved.
            closingExport_.clear();
            closingSet_ = askWhichSetToExport();
            if (closingSet_ == SetToExport::None) return;
            if (closingSet_ == SetToExport::AsItIs) {
                const std::optional<QString> path = chooseExportFile();
                if (!path) return;
                closingExport_ = *path;
            }
            closing_ = Closing::AfterExport;
            work_->cancelThen(QStringLiteral("exporting and closing"));
            held.reset();
            closeOnceIdle();
            return;
        }
    }
    closing_ = Closing::AfterStop;
    work_->cancelThen(QStringLiteral("closing"));
    viewerWork_->cancelThen(QStringLiteral("closing"));
    held.reset();
    closeOnceIdle();
}

// Edits that nothing saves, the chart's text as typed and records edited in the Test section,
// are not dropped by a close without a question.
bool MainWindow::mayCloseLosingEdits() {
    QStringList edited;
    if (session_.textEdited()) edited.append(QStringLiteral("the chart's text"));
    if (session_.viewerEdited()) edited.append(QStringLiteral("a record of the Test section"));
    if (edited.isEmpty()) return true;
    const QString what = edited.join(QStringLiteral(" and "));
    QMessageBox question(
        QMessageBox::Question, ActionRunner::boxTitle(),
        QStringLiteral("%1 %2 edited, and no file holds the edits. Close the window and lose "
                       "them?")
            .arg(what.left(1).toUpper() + what.mid(1),
                 edited.size() == 1 ? QStringLiteral("was") : QStringLiteral("were")),
        QMessageBox::NoButton, this);
    QPushButton* close = question.addButton(QStringLiteral("Close"), QMessageBox::AcceptRole);
    QPushButton* cancel = question.addButton(QMessageBox::Cancel);
    question.setDefaultButton(cancel);
    question.setEscapeButton(cancel);
    question.exec();
    return question.clickedButton() == close;
}

// Whether to export before closing, or nothing to stay open.
std::optional<bool> MainWindow::askToExportBeforeClosing() {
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
    if (question.clickedButton() == discard) return false;
    if (question.clickedButton() == exportChoice) return true;
    return std::nullopt;
}

// Told whenever work ends. The close question's Export runs once the work before it has
// stopped, and the window closes once it has saved, generated first or not; an Export
// cancelled or failed keeps it open, as Cancel does. A close waits for the work it stopped.
void MainWindow::closeOnceIdle() {
    switch (closing_) {
        case Closing::No:
        case Closing::Now:
            return;
        case Closing::AfterExport:
            if (work_->isBusy()) return;
            closing_ = Closing::Exporting;
            runner_.run([this] {
                if (closingSet_ == SetToExport::New)
                    generateThenExport();
                else
                    exportTo(closingExport_);
            });
            [[fallthrough]];
        case Closing::Exporting:
            if (work_->isBusy()) return;
            closing_ = session_.unexported() ? Closing::No : Closing::AfterStop;
            if (closing_ == Closing::No) return;
            viewerWork_->cancel();
            [[fallthrough]];
        case Closing::AfterStop:
            if (isBusy()) return;
            closing_ = Closing::Now;
            QTimer::singleShot(0, this, &QWidget::close);
            return;
    }
}

}  // namespace zephrane
