#include "gui/main_window.h"

#include "ui_main_window.h"

#include "chart/row_preview.h"
#include "chart/table_split.h"
#include "chart/text_table.h"
#include "chart/vendor.h"
#include "core/error.h"
#include "core/file_reader.h"
#include "gui/background_work.h"
#include "gui/cell_tool_tip.h"
#include "gui/chart_text_box.h"
#include "gui/dropped_file.h"
#include "gui/picture_box.h"
#include "lists/font_pictures.h"
#include "lists/list_import.h"
#include "lists/list_kind.h"
#include "lists/test_file_chart.h"
#include "pictures/picture_formats.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSettings>
#include <QTextDocument>
#include <QThread>

#include <algorithm>

// The chart's road in the window: opening it, splitting and marking it up, the picture folder
// and the row preview.
namespace zephrane {
namespace {

// The settings' map from a font's file name to the vendor it was last drawn for.
const QString fontVendorsSetting = QStringLiteral("fonts/vendors");

}  // namespace

// Open CSV.
void MainWindow::openChart() {
    if (!mayLoseEdits(QStringLiteral("Open another chart"), QStringLiteral("Open"))) return;
    if (const std::optional<QString> path = chartDialog_.execute(this)) openChart(*path);
}

// Opening a chart, even one that then fails to load, clears the grid and the preview, so that
// nothing split from an earlier chart is generated from. A published list of emoji opens where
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
    if (kind == lists::ListKind::TestFile)
        openTestFile(path);
    else
        session_.openChart(path);
}

// Nothing is written: the test file's emoji become the chart's text, their vendor cells empty
// for markup by code to fill.
void MainWindow::openTestFile(const QString& path) {
    lists::TestFileChart chart;
    session_.openChartText(path, [&] {
        chart = lists::testFileChart(readWholeFile(path, InputFile::Kind::RegularOnly), path);
        return cutIntoLines(chart.text);
    });
    log(QStringLiteral("Opened %1 emoji of the test file %2; %3 lines of other statuses left out")
            .arg(counted(chart.rows), QDir::toNativeSeparators(fullPath(path)),
                 counted(chart.leftOut)));
}

// A saved page is unpacked on the worker into a new folder that the user names, beside the page
// at first; the chart written then opens and its pictures become the picture folder. Cancelled,
// or its window closed, it leaves nothing, even when the import had just ended: the folder it
// made is removed.
void MainWindow::importPage(const QString& path) {
    work_->requireIdle();
    const QFileInfo page(path);
    const std::optional<QString> out = dialogs_.askNewFolder(
        this, {newFolderProposal(path, page.completeBaseName()),
               QStringLiteral("Unpack into a new folder"), QStringLiteral("Unpack")});
    if (!out) return;
    const QString shown = QDir::toNativeSeparators(fullPath(path));
    work_->start(QStringLiteral("Importing %1").arg(shown), QStringLiteral("%p%"),
                 [this, path, folder = *out](TaskProgress&) {
                     lists::ImportRequest request;
                     request.lists = {path};
                     request.out = folder;
                     auto summary =
                         std::make_shared<lists::ImportSummary>(lists::importLists(request));
                     return BackgroundJob::Outcome{
                         [this, summary] {
                             for (const QString& line : lists::importSummaryLines(*summary))
                                 log(line);
                             openChart(summary->chart);
                             selectPictureFolder(summary->pictureFolder);
                         },
                         [folder] { QDir(folder).removeRecursively(); }};
                 });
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
    if (!session_.textEdited()) return true;
    QMessageBox question(
        QMessageBox::Question, ActionRunner::boxTitle(),
        QStringLiteral("The chart's text was edited. %1 and lose the edits?").arg(action),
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

// Markup empty cells. The picture folder's vendor folders are listed on the worker, as a
// package of 24,000 pictures takes a while; the row shown is then drawn again with its names.
void MainWindow::markUpEmptyCells() {
    session_.requireSplit();
    if (!session_.pictureFolder()) {
        applyMarkup(CodeFolders());
        return;
    }
    const QString folder = *session_.pictureFolder();
    work_->requireIdle();
    work_->start(QStringLiteral("Listing the picture folder"), QString(),
                 [this, folder](TaskProgress& progress) {
                     auto folders = std::make_shared<CodeFolders>(CodeFolders::in(folder));
                     progress.stopIfRequested();
                     return BackgroundJob::Outcome{[this, folders] { applyMarkup(*folders); }, {}};
                 });
}

void MainWindow::applyMarkup(const CodeFolders& folders) {
    for (const QString& line : session_.markUpEmptyCells(folders))
        log(line);
}

// Select folder with PNG files: a folder, or any file in it; or colour emoji fonts, which draw
// a new folder. The row shown is drawn again from the new folder.
void MainWindow::choosePictureFolder() {
    const std::optional<QStringList> chosen = pictureDialog_.executeForFolderOrFiles(this);
    if (!chosen) return;
    QStringList fontPaths;
    for (const QString& path : *chosen) {
        if (kindOfDroppedFile(path) == DroppedFile::Font) fontPaths.append(path);
    }
    if (fontPaths.isEmpty()) {
        selectPictureFolder(chosen->constFirst());
    } else if (fontPaths.size() < chosen->size()) {
        throw Error(QStringLiteral("Choose either colour emoji fonts alone, or a picture folder "
                                   "or a picture in it: %1 of the %2 files chosen %3")
                        .arg(fontPaths.size())
                        .arg(chosen->size())
                        .arg(fontPaths.size() == 1 ? QStringLiteral("is a font")
                                                   : QStringLiteral("are fonts")));
    } else {
        drawFontPictures(fontPaths);
    }
}

// Colour emoji fonts as the picture folder: each font draws one vendor's pictures, the user says
// which, into a new folder beside the chart, a folder per vendor with each picture named after
// its row's code, so that markup by code names the cells. The rows are those the chart's text
// gives as the box shows it, copied for the worker. A file that is no colour emoji font is
// refused before anything is asked; cancelled, or the window closed, it leaves nothing.
void MainWindow::drawFontPictures(const QStringList& fontPaths) {
    work_->requireIdle();
    const QString text = shownChartText();
    if (text.trimmed().isEmpty()) {
        throw Error(
            QStringLiteral("Open a chart first (button 1): a font's pictures are named "
                           "after the codes of the chart's rows"));
    }
    for (const QString& path : fontPaths)
        lists::checkColourFont(path);
    std::vector<lists::FontSource> fonts;
    std::vector<int> taken;
    for (const QString& path : fontPaths) {
        const std::optional<int> vendor = askFontVendor(path, taken);
        if (!vendor) return;
        taken.push_back(*vendor);
        fonts.push_back({*vendor, path, 0});
    }
    const std::optional<QString>& chart = session_.chartPath();
    const QFileInfo beside(chart ? *chart : fontPaths.constFirst());
    const std::optional<QString> out = dialogs_.askNewFolder(
        this, {newFolderProposal(beside.filePath(),
                                 beside.completeBaseName() + QStringLiteral("-pictures")),
               fonts.size() == 1 ? QStringLiteral("Write the font's pictures into a new folder")
                                 : QStringLiteral("Write the fonts' pictures into a new folder"),
               QStringLiteral("Write")});
    if (!out) return;
    lists::FontPicturesRequest request;
    request.chartText = text;
    if (!chart)
        request.chartName = QStringLiteral("the chart's text");
    else if (session_.textEdited())
        request.chartName =
            QStringLiteral("the edited text of %1").arg(QDir::toNativeSeparators(fullPath(*chart)));
    else
        request.chartName = QDir::toNativeSeparators(fullPath(*chart));
    request.fonts = fonts;
    request.out = *out;
    // Short, as the bar shows it beside the count.
    work_->start(fonts.size() == 1 ? QStringLiteral("Drawing the font")
                                   : QStringLiteral("Drawing the fonts"),
                 QStringLiteral("%v of %m rows"), [this, request](TaskProgress&) {
                     auto summary = std::make_shared<lists::FontPicturesSummary>(
                         lists::writeFontPictures(request));
                     const QString folder = request.out;
                     return BackgroundJob::Outcome{
                         [this, summary, chartName = request.chartName] {
                             rememberFontVendors(summary->fonts);
                             for (const QString& line : lists::fontSummaryLines(summary->fonts))
                                 log(line);
                             const QString& written = summary->folder;
                             log(QStringLiteral("Wrote the pictures of the rows of %1 into %2; "
                                                "\"4. Markup empty cells\" names the chart's "
                                                "empty cells after them")
                                     .arg(chartName, QDir::toNativeSeparators(fullPath(written))));
                             selectPictureFolder(written);
                         },
                         [folder] { QDir(folder).removeRecursively(); }};
                 });
}

// The vendor each font drew for, proposed when a font of that name is chosen again.
void MainWindow::rememberFontVendors(const std::vector<lists::FontTally>& fonts) {
    QVariantMap known = QSettings().value(fontVendorsSetting).toMap();
    for (const lists::FontTally& font : fonts) {
        known.insert(QFileInfo(font.source.path).fileName(),
                     chart::vendorName(font.source.vendor).toString());
    }
    QSettings().setValue(fontVendorsSetting, known);
}

// Which vendor a font draws, asked each time, without the vendors `taken` by fonts chosen with
// it: none is proposed, so that a key pressed by mistake picks none, unless a font of this name
// was drawn for a vendor before.
std::optional<int> MainWindow::askFontVendor(const QString& fontPath,
                                             const std::vector<int>& taken) {
    const QString font = QFileInfo(fontPath).fileName();
    QMessageBox question(
        QMessageBox::Question, ActionRunner::boxTitle(),
        QStringLiteral("Which vendor's pictures does the font \"%1\" draw?").arg(quoted(font)),
        QMessageBox::NoButton, this);
    question.setTextFormat(Qt::PlainText);
    question.setInformativeText(
        QStringLiteral("Its pictures fill that vendor's column of the chart."));
    std::array<QPushButton*, chart::vendorCount> vendors{};
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
        if (std::find(taken.begin(), taken.end(), vendor) != taken.end()) continue;
        vendors[size_t(vendor)] =
            question.addButton(chart::vendorName(vendor).toString(), QMessageBox::AcceptRole);
    }
    QPushButton* cancel = question.addButton(QMessageBox::Cancel);
    const std::optional<int> before =
        vendorIndexOf(QSettings().value(fontVendorsSetting).toMap().value(font).toString());
    question.setDefaultButton(before && vendors[size_t(*before)] ? vendors[size_t(*before)]
                                                                 : cancel);
    question.setEscapeButton(cancel);
    question.exec();
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
        if (vendors[size_t(vendor)] && question.clickedButton() == vendors[size_t(vendor)])
            return vendor;
    }
    return std::nullopt;
}

// The picture folder's dialog then starts there, however the folder was chosen.
void MainWindow::selectPictureFolder(const QString& chosenPath) {
    pictureDialog_.remember(chosenPath);
    session_.choosePictureFolder(chosenPath);
}

void MainWindow::showPictureFolder() {
    const QString folder = session_.pictureFolder().value_or(QString());
    showLabelText(ui_->pictureFolderLabel, folder);
    ui_->pictureFolderLabel->setToolTip(plainToolTip(folder));
}

// Show. Before a folder is chosen the row's number and name are shown, and the Show button
// says which button chooses one; moving through the grid says nothing.
void MainWindow::showRow() {
    previewCurrentRow();
    session_.openPictureFolder();
}

// The row's number and name at once; its pictures as each is decoded, on the loader's thread,
// fitted to its box there.
void MainWindow::previewCurrentRow() {
    const int row = ui_->sourceGrid->currentGridRow();
    previewedRow_ = row;
    const PreviewRow preview = previewRowOf(session_.grid(), row);
    showNumber(preview.number);
    showName(preview.name);
    clearPictures();
    if (!session_.pictureFolder()) {
        previewLoader_.forget();
        return;
    }
    const QString folder = *session_.pictureFolder();
    std::array<QSize, chart::vendorCount> rooms;
    const std::array<PictureBox*, 7> boxes = previewBoxes();
    for (size_t box = 0; box < boxes.size(); ++box)
        rooms[box] = boxes[box]->room();
    previewLoader_.request(
        [preview, folder, rooms](const PictureLoader::Ready& ready) {
            // Hands each picture over fitted to its box, so that no full picture is kept.
            class Fitting : public PreviewTarget {
              public:
                Fitting(const PictureLoader::Ready& ready,
                        const std::array<QSize, chart::vendorCount>& rooms)
                    : ready_(ready), rooms_(rooms) {}
                void showPicture(int box, const Picture& picture, const QString& path) override {
                    ready_(box, BoxPicture::fitted(picture, rooms_[size_t(box)], path));
                }
                void showProblem(int box, const QString& problem) override {
                    ready_(box, BoxPicture{{}, {}, {}, problem});
                }

              private:
                const PictureLoader::Ready& ready_;
                const std::array<QSize, chart::vendorCount>& rooms_;
            } fitting(ready, rooms);
            previewPictures(preview, PictureFolder(folder), fitting);
        },
        [this, preview, folder](int box, const BoxPicture& picture) {
            const QString name = preview.pictures[size_t(box)];
            previewBoxes()[size_t(box)]->showPicture(picture, [folder, name] {
                return decodePicture(name, PictureFolder(folder).read(name));
            });
        });
}

void MainWindow::showNumber(const QString& number) {
    showLabelText(ui_->rowNumberLabel, number);
}

void MainWindow::showName(const QString& name) {
    showLabelText(ui_->rowNameLabel, name);
}

std::array<PictureBox*, 7> MainWindow::previewBoxes() const {
    return {ui_->applPicture, ui_->googPicture, ui_->fbPicture,  ui_->windPicture,
            ui_->twtrPicture, ui_->joyPicture,  ui_->samsPicture};
}

// The picture at its own size is decoded again as a job, one at a time: a second double-click
// replaces the first.
void MainWindow::showOwnSize(PictureBox* box) {
    ownSizeLoader_.request(
        [own = box->ownPicture(), source = box->source()](const PictureLoader::Ready& ready) {
            BoxPicture picture;
            try {
                const Picture decoded = own();
                picture.image = toImage(decoded);
                picture.ownSize = picture.image.size();
                picture.source = source;
            } catch (const Cancelled&) {
                throw;
            } catch (const std::exception& failure) {
                picture.problem = messageOf(failure);  // the file changed since it was shown
            }
            ready(0, std::move(picture));
        },
        [box](int, const BoxPicture& picture) {
            if (picture.problem.isEmpty())
                box->showOwnSize(picture.image);
            else
                box->showProblem(picture.problem);
        });
}

void MainWindow::clearPictures() {
    for (PictureBox* box : previewBoxes())
        box->clear();
}

}  // namespace zephrane
