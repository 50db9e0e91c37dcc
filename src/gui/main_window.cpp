#include "gui/main_window.h"

#include "ui_main_window.h"

#include "chart/chart_layout.h"
#include "chart/generation.h"
#include "chart/vendor.h"
#include "core/emoji_fields.h"
#include "core/parallel_work.h"
#include "gui/background_job.h"
#include "gui/background_work.h"
#include "gui/bound_edit.h"
#include "gui/cell_tool_tip.h"
#include "gui/chart_text_box.h"
#include "gui/design_font.h"
#include "gui/dpi_scaler.h"
#include "gui/dropped_file.h"
#include "gui/picture_box.h"
#include "gui/record_filter_model.h"
#include "gui/record_finder.h"
#include "gui/thumbnail_loader.h"
#include "pictures/record_picture.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QTextDocument>

#include <malloc.h>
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

MainWindow::MainWindow(ChartSession& session, FileDialogBackend& dialogs, QWidget* parent)
    : QWidget(parent),
      session_(session),
      ui_(std::make_unique<Ui::MainWindow>()),
      runner_(this),
      dialogs_(dialogs),
      chartDialog_(dialogs, QStringLiteral("dialogs/openFolder")),
      pictureDialog_(dialogs, QStringLiteral("dialogs/pictureFolder")),
      loadDialog_(dialogs, QStringLiteral("dialogs/loadFolder")),
      exportDialog_(dialogs, {{QStringLiteral("XML form (*.xml)"), QStringLiteral("xml")},
                              {QStringLiteral("Binary form (*.cds)"), QStringLiteral("cds")}}),
      sheetDialog_(dialogs, {{QStringLiteral("Sprite sheet (*.png)"), QStringLiteral("png")}}) {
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
    // "PNG 4096 × 4096" on one line in the picture's box, at any density.
    ui_->viewerPictureInfo->document()->setDocumentMargin(1);
    scaler_ = new DpiScaler(this, designDpi);
    scaleGrids();
    work_ = new BackgroundWork(runner_, *ui_->workProgress, *ui_->cancelButton);
    work_->setParent(this);
    viewerWork_ = new BackgroundWork(runner_, *ui_->viewerProgress, *ui_->viewerCancelButton);
    viewerWork_->setParent(this);
    cancelShortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancelShortcut_->setEnabled(false);
    wireEvents();
    acceptFileDrops();
    pressButtonsWithReturn();
    updateReopen();
    pictureSizeChanged();
}

// Work that runs is stopped first, as what it hands back is for a window that is going. The bound
// edits go before their controls: an edit that loses the focus as it is destroyed must write
// nothing and show no error box. The controls, destroyed after the window's own parts, tell it
// nothing more (a text box emptied as it goes).
MainWindow::~MainWindow() {
    work_->cancelAndWait();
    viewerWork_->cancelAndWait();
    qDeleteAll(findChildren<BoundEdit*>());
    for (QObject* part : findChildren<QObject*>())
        disconnect(part, nullptr, this, nullptr);
    session_.setChangeListener(nullptr);
}

void MainWindow::makeBindings() {
    for (const FieldBinding& binding : fieldBindings) {
        RecordSet& set =
            binding.set == BoundSet::Export ? session_.exportSet() : session_.viewerSet();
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
    viewerNoLink = std::make_unique<PropertyLink>(session_.viewerSet(), QStringLiteral("No"),
                                                  *ui_->viewerNoBox);
    viewerGridModel = new RecordTableModel(session_.viewerSet(), this);
    viewerGridModel->setObjectName(QStringLiteral("viewerGridModel"));
    viewerFilter_ = new RecordFilterModel(*viewerGridModel, this);
    ui_->viewerGrid->setRecordModel(viewerFilter_, &runner_);
    makeFinder();
}

void MainWindow::scaleGrids() {
    const QList<int> widths = numbersOf(ui_->sourceGrid->property("designColumnWidths").toString());
    const int rowHeight = ui_->sourceGrid->property("designRowHeight").toInt();
    const int viewerRowHeight = ui_->viewerGrid->property("designRowHeight").toInt();
    scaler_->addScaledPart([this, widths, rowHeight, viewerRowHeight](const DpiScaler& scaler) {
        QList<int> scaled;
        for (int width : widths)
            scaled.append(scaler.scaled(width));
        ui_->sourceGrid->setColumnWidths(scaled);
        ui_->sourceGrid->setRowHeight(scaler.scaled(rowHeight));
        // The viewer grid's rows are as high as their thumbnails, about two lines of text; its
        // captions as high as the source grid's.
        ui_->viewerGrid->setRowHeight(scaler.scaled(viewerRowHeight));
        ui_->viewerGrid->horizontalHeader()->setFixedHeight(scaler.scaled(rowHeight));
    });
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
    wire(ui_->saveSheetButton, &QPushButton::clicked, &MainWindow::saveSheet);
    // The size box's text and its check box say the size that Generate makes pictures at.
    wire(ui_->sizeBox, &QLineEdit::textChanged, &MainWindow::pictureSizeChanged);
    wire(ui_->scaleUpBox, &QCheckBox::toggled, &MainWindow::pictureSizeChanged);
    wire(ui_->sourceGrid, &SourceGridView::cellClicked, &MainWindow::previewCurrentRow);
    // The vendor box's text, however it changed, says whether Generate and Export can act.
    wire(ui_->vendorBox, &QComboBox::currentTextChanged, &MainWindow::vendorChanged);
    // The Test section's picture follows the current record, however it became current.
    wire(ui_->viewerGrid, &RecordGridView::recordClicked, &MainWindow::showRecordPicture);
    // Esc stops the work started last; what a lane's work would refuse is disabled meanwhile.
    for (BackgroundWork* lane : {work_, viewerWork_}) {
        connect(lane, &BackgroundWork::busyChanged, this, [this, lane](bool busy) {
            if (busy) lastStarted_ = lane;
            cancelShortcut_->setEnabled(work_->isBusy() || viewerWork_->isBusy());
            updateActions();
        });
        connect(lane, &BackgroundWork::ended, this, &MainWindow::closeOnceIdle);
    }
    session_.setChangeListener([this](ChartSession::Change change) { sessionChanged(change); });
    // The preview follows every edit of the row it shows.
    connect(sourceGridModel_, &SourceGridModel::cellEdited, this, [this](int row) {
        if (previewedRow_ == row) runner_.run([this] { previewShownRow(); });
    });
    for (PictureBox* box : previewBoxes())
        connect(box, &PictureBox::ownSizeWanted, this, [this, box] { showOwnSize(box); });
    connect(ui_->viewerPicture, &PictureBox::ownSizeWanted, this,
            [this] { showOwnSize(ui_->viewerPicture); });
    for (BackgroundWork* lane : {work_, viewerWork_}) {
        connect(lane, &BackgroundWork::cancelled, this, [this](const QString& what) {
            log(QStringLiteral("Cancelled: %1; nothing was changed").arg(what));
        });
    }
    connect(cancelShortcut_, &QShortcut::activated, this, [this] {
        BackgroundWork* lane = lastStarted_ && lastStarted_->isBusy() ? lastStarted_
                               : work_->isBusy()                      ? work_
                                                                      : viewerWork_;
        lane->cancel();
    });
    connect(viewerGridModel, &RecordTableModel::currentRowChanged, this,
            &MainWindow::showRecordPicture);
    connect(ui_->viewerNoBox, &BoundedSpinBox::stepped, this,
            [this](int steps) { runner_.run([=, this] { stepViewerRecord(steps); }); });
    connect(ui_->viewerNoBox, &BoundedSpinBox::valueEntered, this,
            [this](int number) { runner_.run([=, this] { goToViewerNumber(number); }); });
    connect(ui_->chartText, &ChartTextBox::largePaste, this,
            [this](const QString& text) { runner_.run([&] { pasteLongText(text); }); });
    // A change typed into the chart's text leaves the grid behind it until the next split.
    connect(ui_->chartText, &QPlainTextEdit::textChanged, this, [this] {
        if (showingChart_) return;
        session_.chartTextEdited();
    });
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    scaler_->followScreens();
}

bool MainWindow::isBusy() const {
    return work_->isBusy() || viewerWork_->isBusy();
}

bool MainWindow::settle(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    if (!work_->waitForEnd(milliseconds) || !viewerWork_->waitForEnd(int(deadline.remainingTime())))
        return false;
    // What a find tells moves the current record, whose picture is then asked for.
    return viewerFinder_->settle(int(deadline.remainingTime())) &&
           previewLoader_.settle(int(deadline.remainingTime())) &&
           recordLoader_.settle(int(deadline.remainingTime())) &&
           ownSizeLoader_.settle(int(deadline.remainingTime())) &&
           ui_->viewerGrid->thumbnails().settle(int(deadline.remainingTime()));
}

// Return and Enter press a button that has the focus, as Space does.
void MainWindow::pressButtonsWithReturn() {
    for (QPushButton* button : findChildren<QPushButton*>())
        button->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && (key == Qt::Key_Return || key == Qt::Key_Enter) && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Whether a job's result is to be taken in though what it would replace changed meanwhile: asked,
// keeping what is there by default, so that a key pressed by mistake drops nothing.
bool MainWindow::askToTakeResult(const QString& question, const QString& keep,
                                 const QString& take) {
    QMessageBox box(QMessageBox::Question, ActionRunner::boxTitle(), question,
                    QMessageBox::NoButton, this);
    box.setTextFormat(Qt::PlainText);
    QPushButton* keeping = box.addButton(keep, QMessageBox::RejectRole);
    QPushButton* taking = box.addButton(take, QMessageBox::AcceptRole);
    box.setDefaultButton(keeping);
    box.setEscapeButton(keeping);
    box.exec();
    return box.clickedButton() == taking;
}

// What a set let go of held goes back to the system, so that a large file loaded once does not
// keep the window large: the allocator keeps freed memory for reuse, and handing it back walks
// the heap, which is done off the window's thread.
void MainWindow::releaseFreedMemory() {
    startOnPool(windowWorkPool(), [] { ::malloc_trim(0); });
}

// The log's newest line is always in view.
void MainWindow::log(const QString& line) {
    QPlainTextEdit* log = ui_->generatorLog;
    log->appendPlainText(line);
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

// Files dropped on the window are taken for what they hold, wherever they land: a chart opens
// as "1. Open CSV" opens it, a folder or a picture selects the picture folder, a font draws
// one as a font chosen with the picture folder's button does, and a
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
            selectPictureFolder(path);
            break;
        case DroppedFile::Font:
            pictureDialog_.remember(path);
            drawFontPictures({path});
            break;
        case DroppedFile::DataPacket:
            loadDialog_.remember(path);
            loadRecordSetFile(path);
            break;
        case DroppedFile::Chart:
            if (!mayLoseEdits(QStringLiteral("Open the chart dropped"), QStringLiteral("Open")))
                break;
            chartDialog_.remember(path);
            openChart(path);
            break;
    }
}

}  // namespace zephrane
