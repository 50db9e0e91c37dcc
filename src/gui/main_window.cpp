#include "gui/main_window.h"

#include "ui_main_window.h"

#include "chart/chart_layout.h"
#include "chart/chart_rows.h"
#include "chart/generation.h"
#include "chart/markup.h"
#include "chart/table_split.h"
#include "chart/text_table.h"
#include "chart/vendor.h"
#include "core/emoji_fields.h"
#include "core/file_reader.h"
#include "gui/bound_edit.h"
#include "gui/cell_tool_tip.h"
#include "gui/design_font.h"
#include "gui/dpi_scaler.h"
#include "gui/dropped_file.h"
#include "gui/picture_box.h"
#include "packet/packet_file.h"
#include "pictures/picture_folder.h"
#include "pictures/record_picture.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTextDocument>

#include <array>
#include <limits>

// The window's built-in pictures live in a library, whose resources must be named to be linked.
static void initialiseWindowResources() {
    Q_INIT_RESOURCE(resources);
}

namespace zephrane {
namespace {

constexpr qreal designDpi = 120;

enum class BoundSet { Export, Viewer };

// The window's control-to-field links, as layout data: name, record set, field, control, and
// whether Enter writes the field.
struct FieldBinding {
    const char* name;
    BoundSet set;
    const char* field;
    const char* control;
    bool enterWrites;
};

constexpr std::array<FieldBinding, 6> fieldBindings = {{
    {"exportNoLink", BoundSet::Export, "No", "exportNoEdit", true},
    {"exportCodeLink", BoundSet::Export, "Code", "exportCodeEdit", true},
    {"exportNameLink", BoundSet::Export, "Name", "exportNameEdit", true},
    {"viewerCodeLink", BoundSet::Viewer, "Code", "viewerCodeEdit", true},
    {"viewerNameLink", BoundSet::Viewer, "Name", "viewerNameEdit", true},
    {"viewerPictureLink", BoundSet::Viewer, "Image", "viewerPictureInfo", false},
}};

QList<int> numbersOf(const QString& list) {
    QList<int> numbers;
    for (QStringView part : QStringView(list).split(u','))
        numbers.append(part.toInt());
    return numbers;
}

}  // namespace

void showLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

MainWindow::MainWindow(FileDialogBackend& dialogs, QWidget* parent)
    : QWidget(parent),
      exportSet(makeExportSet()),
      viewerSet(makeViewerSet()),
      ui_(std::make_unique<Ui::MainWindow>()),
      runner_(this),
      openDialog_(dialogs),
      saveDialog_(dialogs, {{QStringLiteral("XML form (*.xml)"), QStringLiteral("xml")},
                            {QStringLiteral("Binary form (*.cds)"), QStringLiteral("cds")}}) {
    initialiseWindowResources();
    makeDesignFontAvailable();
    ui_->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/pictures/zephrane.png")));
    sourceGrid_ = std::make_unique<SourceGrid>(chart::columnCount, chart::startRowCount,
                                               chart::fixedRows, chart::fixedColumns);
    QStringList vendors;  // the box's items are the vendors' names with a ";"
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor)
        vendors.append(chart::vendorName(vendor).toString() + u';');
    ui_->vendorBox->setChoices(vendors);
    sourceGridModel_ = new SourceGridModel(*sourceGrid_, this);
    ui_->sourceGrid->setGridModel(sourceGridModel_);
    makeBindings();
    scaler_ = new DpiScaler(this, designDpi);
    scaleGrids();
    wireEvents();
    acceptFileDrops();
    exportSet.addObserver(this);
}

// The controls, links and models refer to the record sets and the source grid, which are
// members: they go first, while everything they refer to is still there. The bound edits go
// before them: an edit that loses the focus as it is destroyed must write nothing and show no
// error box.
MainWindow::~MainWindow() {
    exportSet.removeObserver(this);
    qDeleteAll(findChildren<BoundEdit*>());
    const QObjectList parts = children();
    for (QObject* part : parts)
        delete part;
}

void MainWindow::makeBindings() {
    for (const FieldBinding& binding : fieldBindings) {
        RecordSet& set = binding.set == BoundSet::Export ? exportSet : viewerSet;
        const QString field = QString::fromLatin1(binding.field);
        const QString control = QString::fromLatin1(binding.control);
        BoundEdit* edit = nullptr;
        if (auto* line = findChild<QLineEdit*>(control))
            edit = new BoundEdit(line, set, field, binding.enterWrites, runner_);
        else
            edit = new BoundEdit(findChild<QPlainTextEdit*>(control), set, field,
                                 binding.enterWrites, runner_);
        edit->setObjectName(QString::fromLatin1(binding.name));
    }
    viewerNoLink =
        std::make_unique<PropertyLink>(viewerSet, QStringLiteral("No"), *ui_->viewerNoBox);
    viewerGridModel = new RecordTableModel(viewerSet, this);
    viewerGridModel->setObjectName(QStringLiteral("viewerGridModel"));
    ui_->viewerGrid->setRecordModel(viewerGridModel, &runner_);
}

void MainWindow::scaleGrids() {
    const QList<int> widths = numbersOf(ui_->sourceGrid->property("designColumnWidths").toString());
    const int rowHeight = ui_->sourceGrid->property("designRowHeight").toInt();
    scaler_->addScaledPart([this, widths, rowHeight](const DpiScaler& scaler) {
        QList<int> scaled;
        for (int width : widths)
            scaled.append(scaler.scaled(width));
        ui_->sourceGrid->setColumnWidths(scaled);
        ui_->sourceGrid->setRowHeight(scaler.scaled(rowHeight));
        // The viewer grid's rows are as high as the source grid's, so that it lists as many
        // records as its room holds.
        ui_->viewerGrid->verticalHeader()->setDefaultSectionSize(scaler.scaled(rowHeight));
        ui_->viewerGrid->horizontalHeader()->setFixedHeight(scaler.scaled(rowHeight));
    });
    // The viewer grid's columns keep their width in the screen's own pixels whatever the
    // density, while Qt counts the window's pixels in units of the screen's scale.
    const int boundWidth = ui_->viewerGrid->property("boundColumnWidth").toInt();
    auto keepViewerColumns = [this, boundWidth] {
        ui_->viewerGrid->setColumnWidths(qRound(boundWidth / devicePixelRatioF()));
    };
    scaler_->addScaledPart([keepViewerColumns](const DpiScaler&) { keepViewerColumns(); });
    connect(viewerGridModel, &QAbstractItemModel::modelReset, this, keepViewerColumns);
}

void MainWindow::wireEvents() {
    auto wire = [this](auto* sender, auto signal, void (MainWindow::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { runner_.run([=, this] { (this->*handler)(); }); });
    };
    wire(ui_->openChartButton, &QPushButton::clicked, &MainWindow::openChart);
    wire(ui_->splitButton, &QPushButton::clicked, &MainWindow::splitChart);
    wire(ui_->markupButton, &QPushButton::clicked, &MainWindow::markUpEmptyCells);
    wire(ui_->showButton, &QPushButton::clicked, &MainWindow::showRow);
    wire(ui_->pictureFolderButton, &QPushButton::clicked, &MainWindow::choosePictureFolder);
    wire(ui_->reopenButton, &QPushButton::clicked, &MainWindow::reopenChart);
    wire(ui_->generateButton, &QPushButton::clicked, &MainWindow::generateRecordSet);
    wire(ui_->exportButton, &QPushButton::clicked, &MainWindow::exportRecordSet);
    wire(ui_->loadButton, &QPushButton::clicked, &MainWindow::loadRecordSet);
    wire(ui_->sourceGrid, &SourceGridView::cellClicked, &MainWindow::previewCurrentRow);
    // The vendor box's text, however it changed, says whether Generate and Export can act.
    wire(ui_->vendorBox, &QComboBox::currentTextChanged, &MainWindow::vendorChanged);
    // The Test section's picture follows the current record, however it became current.
    wire(ui_->viewerGrid, &RecordGridView::recordClicked, &MainWindow::showRecordPicture);
    connect(viewerGridModel, &RecordTableModel::currentRowChanged, this,
            &MainWindow::showRecordPicture);
    connect(ui_->viewerNoBox, &BoundedSpinBox::stepped, this,
            [this](int steps) { runner_.run([=, this] { stepViewerRecord(steps); }); });
    connect(ui_->viewerNoBox, &BoundedSpinBox::valueEntered, this,
            [this](int number) { runner_.run([=, this] { goToViewerNumber(number); }); });
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    scaler_->followScreens();
}

int MainWindow::rowBound() const {
    return ui_->rowSpin->upperBound();
}

// Open CSV.
void MainWindow::openChart() {
    if (const std::optional<QString> path = openDialog_.execute(this)) openChart(*path);
}

void MainWindow::openChart(const QString& path) {
    showLabelText(ui_->chartPathLabel, path);
    ui_->chartPathLabel->setToolTip(plainToolTip(path));
    loadTextTable(path);
}

// Reopen.
void MainWindow::reopenChart() {
    loadTextTable(ui_->chartPathLabel->text());
}

// Opening a chart, even one that then fails to load, clears the grid and the preview, so that
// nothing split from an earlier chart is generated from.
void MainWindow::loadTextTable(const QString& path) {
    ui_->chartText->clear();
    chartText_.clear();
    clearSourceGrid();
    showNumber(QString());
    showName(QString());
    clearPictures();
    TextTable table = zephrane::loadTextTable(path);
    ui_->chartText->setPlainText(table.text);
    chartText_ = std::move(table.text);
    const int lines = int(qMin<qsizetype>(table.lineCount, std::numeric_limits<int>::max()));
    ui_->rowSpin->setUpperBound(lines - 1);
    ui_->rowSpin->setLowerBound(1);
    sourceGrid_->setRowCount(lines - 1);
}

// A new grid of the same shape, with the caption row only if the grid still has it.
void MainWindow::clearSourceGrid() {
    auto cleared =
        std::make_unique<SourceGrid>(sourceGrid_->columnCount(), sourceGrid_->rowCount(),
                                     sourceGrid_->fixedRows(), sourceGrid_->fixedColumns());
    sourceGridModel_->setGrid(*cleared);
    sourceGrid_ = std::move(cleared);
}

// Memo -> StringList. The text box would take a U+2028 or U+2029 inside a line for a line break
// of its own, so the chart's text as loaded is split while the box holds it unchanged; once the
// user has edited it, the box's lines are split (its blocks, separated by the paragraph
// separator in its raw text).
void MainWindow::splitChart() {
    if (!ui_->chartText->document()->isModified())
        splitTextTable(chartText_, u'\n', rowBound(), *sourceGrid_);
    else
        splitTextTable(ui_->chartText->document()->toRawText(), QChar::ParagraphSeparator,
                       rowBound(), *sourceGrid_);
}

// Markup empty cells.
void MainWindow::markUpEmptyCells() {
    // Vendors with a folder of their own in the picture folder are named by code.
    const CodeFolders folders = pictureFolder_ ? CodeFolders::in(*pictureFolder_) : CodeFolders();
    const Markup markup = markupEmptyCells(*sourceGrid_, rowBound(), Markup(folders));
    for (const QString& line : markupSummary(markup, folders))
        ui_->generatorLog->appendPlainText(line);
}

// Select folder with PNG files.
void MainWindow::choosePictureFolder() {
    if (const std::optional<QString> path = openDialog_.execute(this)) selectPictureFolder(*path);
}

void MainWindow::selectPictureFolder(const QString& chosenPath) {
    pictureFolder_ = folderPrefix(chosenPath);
    showLabelText(ui_->pictureFolderLabel, *pictureFolder_);
    ui_->pictureFolderLabel->setToolTip(plainToolTip(*pictureFolder_));
}

PictureFolder MainWindow::pictureFolder() const {
    if (!pictureFolder_) throw Error(QStringLiteral("Choose the picture folder first (button 2)"));
    return PictureFolder(*pictureFolder_);
}

// Show. Before a folder is chosen the row's number and name are shown, and the Show button
// says which button chooses one; moving through the grid says nothing.
void MainWindow::showRow() {
    previewCurrentRow();
    pictureFolder();
}

void MainWindow::previewCurrentRow() {
    const int row = ui_->sourceGrid->currentGridRow();
    if (!pictureFolder_) {
        showNumber(sourceGrid_->cell(chart::numberColumn, row));
        showName(sourceGrid_->cell(chart::nameColumn, row));
        clearPictures();
        return;
    }
    previewRow(*sourceGrid_, row, pictureFolder(), *this);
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

void MainWindow::clearPictures() {
    for (PictureBox* box : previewBoxes())
        box->clear();
}

void MainWindow::showPicture(int box, const Picture& picture, const QString& path) {
    previewBoxes()[size_t(box)]->showPicture(picture, path);
}

void MainWindow::showProblem(int box, const QString& problem) {
    previewBoxes()[size_t(box)]->showProblem(problem);
}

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
    const int vendor = *chosen;
    const PictureFolder folder = pictureFolder();
    QPlainTextEdit* log = ui_->generatorLog;
    // A chart that names thousands of missing files would bury the log; the first problems say
    // enough, check in the batch tool lists them all.
    constexpr qsizetype mostLogged = 200;
    qsizetype problems = 0;
    bool unnamed = false;
    ChartListener listener;
    listener.problem = [&](const PictureProblem& problem) {
        if (++problems <= mostLogged) log->appendPlainText(describeProblem(problem));
        unnamed |= problem.picture.isEmpty();
    };
    listener.longValue = [&](int row, int field) {
        const FieldDef& def = exportSet.field(field);
        log->appendPlainText(
            QStringLiteral("Row %1: %2 cut to %3 bytes").arg(row).arg(def.name).arg(def.width));
    };
    std::optional<std::vector<VendorRecords>> generated =
        generateRecords(GridRows(*sourceGrid_, rowBound()), folder, {vendor}, listener);
    if (!generated) {
        if (problems > mostLogged)
            log->appendPlainText(QStringLiteral("\u2026 and %1 more").arg(problems - mostLogged));
        throw Error(QStringLiteral("%1: nothing was generated, and the record set is as it was: "
                                   "%2 of the log cannot be embedded.%3")
                        .arg(chart::vendorName(vendor).toString(),
                             problems == 1 ? QStringLiteral("the picture")
                                           : QStringLiteral("the %1 pictures").arg(problems),
                             unnamed ? QStringLiteral(" Cells without a picture name get one "
                                                      "from \"4. Markup empty cells\".")
                                     : QString()));
    }
    VendorRecords& records = generated->front();
    exportSet.openFrom(DataPacket{emojiFields(), std::move(records.records)});
    unexported_ = true;
    exportSet.last();  // the edits show the last record made, as after adding them one by one
    log->appendPlainText(generationSummary(records.tally, RowList::Shortened));
    log->appendPlainText(QStringLiteral("done"));
}

// Export record set to XML.
void MainWindow::exportRecordSet() {
    if (!exportSet.isActive())
        throw Error(
            QStringLiteral("There is nothing to export yet: generate the record set first"));
    const std::optional<QString> path = saveDialog_.execute(this);
    if (!path) return;
    saveToFile(exportSet, *path);
    unexported_ = false;
    const qsizetype saved = exportSet.storedRecords().size();
    ui_->generatorLog->appendPlainText(
        QStringLiteral("Saved %1 %2 to %3")
            .arg(saved)
            .arg(saved == 1 ? QStringLiteral("record") : QStringLiteral("records"),
                 QDir::toNativeSeparators(fullPath(*path))));
}

// An edit made after an Export is work that Export has not saved.
void MainWindow::fieldChanged(int) {
    unexported_ = true;
}

// Closing with a generated or edited set that was not exported since asks first.
void MainWindow::closeEvent(QCloseEvent* event) {
    // Text typed into an export edit and not yet written is an edit too; text that does not fit
    // its field keeps the window open with the error shown.
    const bool written = runner_.run([this] {
        if (exportSet.isActive()) exportSet.postPending();
    });
    if (!written) {
        event->ignore();
        return;
    }
    if (!unexported_) {
        event->accept();
        return;
    }
    QMessageBox question(QMessageBox::Question, ActionRunner::boxTitle(),
                         QStringLiteral("The generated record set has not been exported. "
                                        "Export it before closing?"),
                         QMessageBox::NoButton, this);
    QPushButton* exportChoice =
        question.addButton(QStringLiteral("Export"), QMessageBox::AcceptRole);
    question.addButton(QMessageBox::Discard);
    QPushButton* cancel = question.addButton(QMessageBox::Cancel);
    question.setDefaultButton(exportChoice);
    question.setEscapeButton(cancel);
    question.exec();
    if (question.clickedButton() == exportChoice) runner_.run([this] { exportRecordSet(); });
    // A cancelled or failed Export keeps the window open, as Cancel does.
    const bool stay = question.clickedButton() == cancel ||
                      (question.clickedButton() == exportChoice && unexported_);
    if (stay)
        event->ignore();
    else
        event->accept();
}

// Load XML with smiles.
void MainWindow::loadRecordSet() {
    if (const std::optional<QString> path = openDialog_.execute(this)) loadRecordSetFile(*path);
}

// A file chosen in the window is read as a regular file only: a named pipe would hold the window
// up until something wrote to it.
void MainWindow::loadRecordSetFile(const QString& path) {
    loadFromFile(viewerSet, path, InputFile::Kind::RegularOnly);
    // Equal bounds take every value as it is, so the box shows each record's number exactly.
    ui_->viewerNoBox->setUpperBound(ui_->viewerNoBox->lowerBound());
}

// The No box reaches records: a step goes to the next or previous record, a number typed and
// entered to the first record that has it.
void MainWindow::stepViewerRecord(int steps) {
    if (!viewerSet.isActive() || viewerSet.rowCount() == 0) return;
    viewerSet.moveTo(qBound(0, viewerSet.currentRow() + steps, viewerSet.rowCount() - 1));
}

void MainWindow::goToViewerNumber(int number) {
    if (!viewerSet.isActive()) return;
    for (int row = 0; row < viewerSet.rowCount(); ++row) {
        const Value& no = viewerSet.valueAt(row, noField);
        if (no.isInteger() && no.integer() == number) {
            viewerSet.moveTo(row);
            return;
        }
    }
    const Value& current = viewerSet.currentRow() < 0 ? Value() : viewerSet.fieldValue(noField);
    ui_->viewerNoBox->showValue(current.isInteger() ? current.integer() : 0);
    throw Error(QStringLiteral("No loaded record has the number %1").arg(number));
}

// Files dropped on the window are taken for what they hold, wherever they land: a chart opens
// as "1. Open CSV" opens it, a folder or a picture selects the picture folder, and a
// data-packet file loads as "Load XML with smiles" loads it. The text boxes take no drops, so
// that no file's address is typed into one.
void MainWindow::acceptFileDrops() {
    for (QWidget* control : findChildren<QWidget*>())
        control->setAcceptDrops(false);
    setAcceptDrops(true);
}

QString MainWindow::droppedFile(const QMimeData* data) {
    const QList<QUrl> urls = data->urls();
    return urls.size() == 1 && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    openDialog_.remember(path);
    runner_.run([&] { openDroppedFile(path); });
}

void MainWindow::openDroppedFile(const QString& path) {
    switch (kindOfDroppedFile(path)) {
        case DroppedFile::Folder:
            // A folder is chosen as the dialog chooses one: by a name inside it.
            selectPictureFolder(QDir(path).absolutePath() + u'/');
            break;
        case DroppedFile::Picture:
            selectPictureFolder(path);
            break;
        case DroppedFile::DataPacket:
            loadRecordSetFile(path);
            break;
        case DroppedFile::Chart:
            openChart(path);
            break;
    }
}

// Shows the current record's picture; a record without one, or with one that cannot be shown,
// marks the box with the reason instead of raising a box on every move.
void MainWindow::showRecordPicture() {
    PictureBox* box = ui_->viewerPicture;
    if (!viewerSet.isActive() || viewerSet.currentRow() < 0) {
        box->clear();
        return;
    }
    const QByteArray bytes = viewerSet.readBlob(imageField);
    if (bytes.isEmpty()) {
        box->showProblem(QStringLiteral("This record has no picture"));
        return;
    }
    try {
        box->showPicture(decodeRecordPicture(bytes),
                         QStringLiteral("Record %1").arg(viewerSet.fieldText(noField)));
    } catch (const std::exception& failure) {
        box->showProblem(messageOf(failure));
    }
}

}  // namespace zephrane
