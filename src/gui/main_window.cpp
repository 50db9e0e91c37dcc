#include "gui/main_window.h"

#include "ui_main_window.h"

#include "chart/chart_layout.h"
#include "chart/generation.h"
#include "chart/vendor.h"
#include "core/emoji_fields.h"
#include "gui/bound_edit.h"
#include "gui/cell_tool_tip.h"
#include "gui/design_font.h"
#include "gui/dpi_scaler.h"
#include "gui/dropped_file.h"
#include "gui/picture_box.h"
#include "pictures/record_picture.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextDocument>

#include <array>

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
      ui_(std::make_unique<Ui::MainWindow>()),
      runner_(this),
      chartDialog_(dialogs, QStringLiteral("dialogs/openFolder")),
      pictureDialog_(dialogs, QStringLiteral("dialogs/pictureFolder"), OpenChoice::FolderOrFile),
      loadDialog_(dialogs, QStringLiteral("dialogs/loadFolder")),
      exportDialog_(dialogs, {{QStringLiteral("XML form (*.xml)"), QStringLiteral("xml")},
                              {QStringLiteral("Binary form (*.cds)"), QStringLiteral("cds")}}) {
    initialiseWindowResources();
    makeDesignFontAvailable();
    ui_->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/pictures/zephrane.png")));
    QStringList vendors;  // the box's items are the vendors' names with a ";"
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor)
        vendors.append(chart::vendorName(vendor).toString() + u';');
    ui_->vendorBox->setChoices(vendors);
    sourceGridModel_ = new SourceGridModel(session_.grid(), this);
    ui_->sourceGrid->setGridModel(sourceGridModel_);
    makeBindings();
    scaler_ = new DpiScaler(this, designDpi);
    scaleGrids();
    wireEvents();
    acceptFileDrops();
    updateReopen();
}

// The controls, links and models refer to the session: they go first, while everything they
// refer to is still there. The bound edits go before them: an edit that loses the focus as it is
// destroyed must write nothing and show no error box.
MainWindow::~MainWindow() {
    qDeleteAll(findChildren<BoundEdit*>());
    const QObjectList parts = children();
    for (QObject* part : parts)
        delete part;
}

void MainWindow::makeBindings() {
    for (const FieldBinding& binding : fieldBindings) {
        RecordSet& set = binding.set == BoundSet::Export ? session_.exportSet : session_.viewerSet;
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
        std::make_unique<PropertyLink>(session_.viewerSet, QStringLiteral("No"), *ui_->viewerNoBox);
    viewerGridModel = new RecordTableModel(session_.viewerSet, this);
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
    // A change typed into the chart's text leaves the grid behind it until the next split.
    connect(ui_->chartText, &QPlainTextEdit::textChanged, this, [this] {
        if (showingChart_) return;
        session_.chartTextEdited();
        updateReopen();
    });
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    scaler_->followScreens();
}

// Open CSV.
void MainWindow::openChart() {
    if (const std::optional<QString> path = chartDialog_.execute(this)) openChart(*path);
}

// Opening a chart, even one that then fails to load, clears the grid and the preview, so that
// nothing split from an earlier chart is generated from.
void MainWindow::openChart(const QString& path) {
    const auto show = qScopeGuard([this] { showChart(); });
    session_.openChart(path);
}

// Reopen: the chart's file read again, after asking when that would drop edits of its text.
void MainWindow::reopenChart() {
    if (!session_.chartPath()) return;
    if (session_.textEdited()) {
        QMessageBox question(QMessageBox::Question, ActionRunner::boxTitle(),
                             QStringLiteral("The chart's text was edited since it was opened. "
                                            "Read the file again and lose the edits?"),
                             QMessageBox::NoButton, this);
        QPushButton* reopen = question.addButton(QStringLiteral("Reopen"), QMessageBox::AcceptRole);
        QPushButton* cancel = question.addButton(QMessageBox::Cancel);
        question.setDefaultButton(cancel);
        question.setEscapeButton(cancel);
        question.exec();
        if (question.clickedButton() != reopen) return;
    }
    const auto show = qScopeGuard([this] { showChart(); });
    session_.reopenChart();
}

// The chart as the session holds it: its path, its text and its row bound; the preview emptied.
void MainWindow::showChart() {
    const QString path = session_.chartPath().value_or(QString());
    showLabelText(ui_->chartPathLabel, path);
    ui_->chartPathLabel->setToolTip(plainToolTip(path));
    {
        const QScopedValueRollback showing(showingChart_, true);
        ui_->chartText->setPlainText(session_.chartText());
    }
    ui_->rowSpin->setUpperBound(session_.rowBound());
    ui_->rowSpin->setLowerBound(1);
    previewedRow_.reset();
    showNumber(QString());
    showName(QString());
    clearPictures();
    updateReopen();
}

void MainWindow::updateReopen() {
    ui_->reopenButton->setEnabled(session_.chartPath().has_value());
}

// The text as the box shows it: its blocks, one a line. The box would take a U+2028 inside a
// line for a break of its own, but only in its drawing: the raw text keeps it.
QString MainWindow::shownChartText() const {
    QString text = ui_->chartText->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// Memo -> StringList.
void MainWindow::splitChart() {
    session_.splitChart([this] { return shownChartText(); });
    ui_->rowSpin->setUpperBound(session_.rowBound());
    ui_->rowSpin->setLowerBound(1);
}

// Markup empty cells. The row shown is drawn again with the names it now has.
void MainWindow::markUpEmptyCells() {
    for (const QString& line : session_.markUpEmptyCells())
        log(line);
    if (previewedRow_) previewCurrentRow();
}

// Select folder with PNG files: a folder, or any file in it. The row shown is drawn again from
// the new folder.
void MainWindow::choosePictureFolder() {
    if (const std::optional<QString> path = pictureDialog_.execute(this))
        selectPictureFolder(*path);
}

void MainWindow::selectPictureFolder(const QString& chosenPath) {
    session_.choosePictureFolder(chosenPath);
    const QString& folder = *session_.pictureFolder();
    showLabelText(ui_->pictureFolderLabel, folder);
    ui_->pictureFolderLabel->setToolTip(plainToolTip(folder));
    if (previewedRow_) previewCurrentRow();
}

// Show. Before a folder is chosen the row's number and name are shown, and the Show button
// says which button chooses one; moving through the grid says nothing.
void MainWindow::showRow() {
    previewCurrentRow();
    session_.openPictureFolder();
}

void MainWindow::previewCurrentRow() {
    const int row = ui_->sourceGrid->currentGridRow();
    previewedRow_ = row;
    const SourceGrid& grid = session_.grid();
    if (!session_.pictureFolder()) {
        showNumber(grid.cell(chart::numberColumn, row));
        showName(grid.cell(chart::nameColumn, row));
        clearPictures();
        return;
    }
    previewRow(grid, row, session_.openPictureFolder(), *this);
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
    // A chart that names thousands of missing files would bury the log; the first problems say
    // enough, check in the batch tool lists them all.
    constexpr qsizetype mostLogged = 200;
    qsizetype problems = 0;
    bool unnamed = false;
    ChartListener listener;
    listener.problem = [&](const PictureProblem& problem) {
        if (++problems <= mostLogged) log(describeProblem(problem));
        unnamed |= problem.picture.isEmpty();
    };
    listener.longValue = [&](int row, int field) { log(cutValueLine(row, field)); };
    const std::optional<VendorTally> tally = session_.generate(vendor, listener);
    if (!tally) {
        if (problems > mostLogged)
            log(QStringLiteral("\u2026 and %1 more").arg(problems - mostLogged));
        throw Error(QStringLiteral("%1: nothing was generated, and the record set is as it was: "
                                   "%2 of the log cannot be embedded.%3")
                        .arg(chart::vendorName(vendor).toString(),
                             problems == 1 ? QStringLiteral("the picture")
                                           : QStringLiteral("the %1 pictures").arg(problems),
                             unnamed ? QStringLiteral(" Cells without a picture name get one "
                                                      "from \"4. Markup empty cells\".")
                                     : QString()));
    }
    log(generationSummary(*tally, RowList::Shortened));
    log(QStringLiteral("done"));
}

// Export record set to XML. A set made for another vendor than the box names is saved only
// once the user says which is meant.
void MainWindow::exportRecordSet() {
    if (!session_.exportSet.isActive())
        throw Error(
            QStringLiteral("There is nothing to export yet: generate the record set first"));
    if (!exportsVendorShown()) return;
    const std::optional<QString> path = exportDialog_.execute(this);
    if (!path) return;
    const qsizetype saved = session_.exportTo(*path);
    log(QStringLiteral("Saved %1 %2 %3 to %4")
            .arg(QLocale(QLocale::English).toString(saved),
                 chart::vendorName(session_.exportVendor().value_or(0)).toString(),
                 saved == 1 ? QStringLiteral("record") : QStringLiteral("records"),
                 QDir::toNativeSeparators(fullPath(*path))));
}

// Whether the set to export is the one the vendor box names: when the box names another
// vendor, the user chooses between the set as it is and a new one for the vendor named.
bool MainWindow::exportsVendorShown() {
    const std::optional<int> shown = chosenVendor();
    const std::optional<int>& held = session_.exportVendor();
    if (!shown || !held || *shown == *held) return true;
    const QString heldName = chart::vendorName(*held).toString();
    const QString shownName = chart::vendorName(*shown).toString();
    QMessageBox question(QMessageBox::Question, ActionRunner::boxTitle(),
                         QStringLiteral("The record set holds the %1 records, but the vendor box "
                                        "names %2.")
                             .arg(heldName, shownName),
                         QMessageBox::NoButton, this);
    QPushButton* keep = question.addButton(QStringLiteral("Export the %1 records").arg(heldName),
                                           QMessageBox::AcceptRole);
    QPushButton* regenerate = question.addButton(
        QStringLiteral("Generate for %1 first").arg(shownName), QMessageBox::AcceptRole);
    QPushButton* cancel = question.addButton(QMessageBox::Cancel);
    question.setDefaultButton(regenerate);
    question.setEscapeButton(cancel);
    question.exec();
    if (question.clickedButton() == regenerate) generateRecordSet();
    return question.clickedButton() == keep || question.clickedButton() == regenerate;
}

// The log's newest line is always in view.
void MainWindow::log(const QString& line) {
    QPlainTextEdit* log = ui_->generatorLog;
    log->appendPlainText(line);
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

// Closing with a generated or edited set that was not exported since asks first.
void MainWindow::closeEvent(QCloseEvent* event) {
    // Text typed into an export edit and not yet written is an edit too; text that does not fit
    // its field keeps the window open with the error shown.
    const bool written = runner_.run([this] {
        if (session_.exportSet.isActive()) session_.exportSet.postPending();
    });
    if (!written) {
        event->ignore();
        return;
    }
    if (!session_.unexported()) {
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
                      (question.clickedButton() == exportChoice && session_.unexported());
    if (stay)
        event->ignore();
    else
        event->accept();
}

// Load XML with smiles.
void MainWindow::loadRecordSet() {
    if (const std::optional<QString> path = loadDialog_.execute(this)) loadRecordSetFile(*path);
}

void MainWindow::loadRecordSetFile(const QString& path) {
    session_.loadViewerSet(path);
    // Equal bounds take every value as it is, so the box shows each record's number exactly.
    ui_->viewerNoBox->setUpperBound(ui_->viewerNoBox->lowerBound());
}

// The No box reaches records: a step goes to the next or previous record, a number typed and
// entered to the first record that has it.
void MainWindow::stepViewerRecord(int steps) {
    if (!session_.viewerSet.isActive() || session_.viewerSet.rowCount() == 0) return;
    session_.viewerSet.moveTo(
        qBound(0, session_.viewerSet.currentRow() + steps, session_.viewerSet.rowCount() - 1));
}

void MainWindow::goToViewerNumber(int number) {
    if (!session_.viewerSet.isActive()) return;
    for (int row = 0; row < session_.viewerSet.rowCount(); ++row) {
        const Value& no = session_.viewerSet.valueAt(row, noField);
        if (no.isInteger() && no.integer() == number) {
            session_.viewerSet.moveTo(row);
            return;
        }
    }
    const Value& current =
        session_.viewerSet.currentRow() < 0 ? Value() : session_.viewerSet.fieldValue(noField);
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
    runner_.run([&] { openDroppedFile(path); });
}

void MainWindow::openDroppedFile(const QString& path) {
    switch (kindOfDroppedFile(path)) {
        case DroppedFile::Folder:
        case DroppedFile::Picture:
            pictureDialog_.remember(path);
            selectPictureFolder(path);
            break;
        case DroppedFile::DataPacket:
            loadDialog_.remember(path);
            loadRecordSetFile(path);
            break;
        case DroppedFile::Chart:
            chartDialog_.remember(path);
            openChart(path);
            break;
    }
}

// Shows the current record's picture; a record without one, or with one that cannot be shown,
// marks the box with the reason instead of raising a box on every move.
void MainWindow::showRecordPicture() {
    PictureBox* box = ui_->viewerPicture;
    if (!session_.viewerSet.isActive() || session_.viewerSet.currentRow() < 0) {
        box->clear();
        return;
    }
    const QByteArray bytes = session_.viewerSet.readBlob(imageField);
    if (bytes.isEmpty()) {
        box->showProblem(QStringLiteral("This record has no picture"));
        return;
    }
    try {
        box->showPicture(decodeRecordPicture(bytes),
                         QStringLiteral("Record %1").arg(session_.viewerSet.fieldText(noField)));
    } catch (const std::exception& failure) {
        box->showProblem(messageOf(failure));
    }
}

}  // namespace zephrane
