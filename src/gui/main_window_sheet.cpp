#include "gui/main_window.h"

#include "ui_main_window.h"

#include "core/error.h"
#include "core/file_reader.h"
#include "core/pending_file.h"
#include "gui/background_work.h"
#include "gui/sheet_options_dialog.h"
#include "pictures/sprite_sheet.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

// The Test section's "Save sheet…": the loaded records' pictures drawn into one sprite sheet
// with its index beside it, as the batch tool's sheet command draws them.
namespace zephrane {
namespace {

// Whether the index may replace the file that is there already beside the sheet; asked, since
// the save dialog asked about the sheet alone.
bool mayReplaceIndex(QWidget* parent, const QString& index) {
    QMessageBox question(
        QMessageBox::Question, ActionRunner::boxTitle(),
        QStringLiteral("%1 is there already, beside the sheet. Replace it with the sheet's index?")
            .arg(QDir::toNativeSeparators(fullPath(index))),
        QMessageBox::NoButton, parent);
    question.setTextFormat(Qt::PlainText);
    QPushButton* replace = question.addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
    QPushButton* cancel = question.addButton(QMessageBox::Cancel);
    question.setDefaultButton(cancel);
    question.setEscapeButton(cancel);
    question.exec();
    return question.clickedButton() == replace;
}

}  // namespace

// Save sheet…: the cells' size, then the file. A sheet too large for the longest side is refused
// before the file is asked for. The records are drawn as they stand (an edit being made is posted
// first), from a copy of them, on the viewer's lane, so that no Load replaces them meanwhile; the
// sheet and its index replace their files together, or neither does.
void MainWindow::saveSheet() {
    viewerWork_->requireIdle();
    RecordSet& set = session_.viewerSet();
    if (!set.isActive())
        throw Error(
            QStringLiteral("Load a record set first: a sheet is drawn of the records "
                           "loaded"));
    if (set.rowCount() == 0)
        throw Error(QStringLiteral("The file loaded holds no records to draw a sheet of"));
    const std::optional<SheetOptions> options = SheetOptionsDialog::ask(this);
    if (!options) return;
    layOutSheet(set.rowCount(), *options);  // fails for a sheet too large
    std::optional<QString> chosen = sheetDialog_.execute(this);
    if (!chosen) return;
    const QString sheet = *chosen;
    if (!sheet.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        throw Error(QStringLiteral("A sheet is saved as a .png file, with its index beside it as a "
                                   ".json file: \"%1\" is not a .png file")
                        .arg(quoted(QFileInfo(sheet).fileName())));
    }
    const QString index = sheet.chopped(4) + QStringLiteral(".json");
    if (QFileInfo(index).exists() && !mayReplaceIndex(this, index)) return;
    set.postPending();
    auto records = std::make_shared<std::vector<Record>>(set.storedRecords());
    const QString shown = QStringLiteral("%1 and its index %2")
                              .arg(QDir::toNativeSeparators(fullPath(sheet)),
                                   QDir::toNativeSeparators(fullPath(index)));
    viewerWork_->start(
        QStringLiteral("Drawing the sheet"), QStringLiteral("%v of %m records"),
        [this, records, options = *options, sheet, index, shown](TaskProgress& progress) {
            const SheetFiles drawn =
                drawSheet(std::move(*records), options, QFileInfo(sheet).fileName());
            auto files = std::make_shared<std::vector<PendingFile>>();
            files->emplace_back(sheet, drawn.png);
            files->emplace_back(index, drawn.index);
            progress.stopIfRequested();
            return BackgroundJob::Outcome{
                [this, files, layout = drawn.layout, shown] {
                    commitTogether(*files);
                    log(QStringLiteral("Saved a sheet of %1 %2 in %3 \u00D7 %4 cells of %5 "
                                       "pixels, %6 \u00D7 %7 pixels, to %8")
                            .arg(counted(layout.count), layout.count == 1
                                                            ? QStringLiteral("record")
                                                            : QStringLiteral("records"))
                            .arg(layout.columns)
                            .arg(layout.rows)
                            .arg(layout.cell)
                            .arg(counted(layout.width()), counted(layout.height()), shown));
                },
                {}};
        });
}

}  // namespace zephrane
