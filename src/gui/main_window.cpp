#include "gui/main_window.h"

#include "ui_main_window.h"

#include "chart/generation.h"
#include "chart/markup.h"
#include "chart/table_split.h"
#include "chart/text_table.h"
#include "chart/vendor.h"
#include "core/emoji_fields.h"
#include "gui/bound_edit.h"
#include "gui/dpi_scaler.h"
#include "packet/packet_file.h"
#include "pictures/picture_folder.h"
#include "pictures/record_picture.h"

#include "chart/chart_layout.h"
#include "gui/cell_tool_tip.h"
#include "gui/design_font.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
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
    {"LinkControlToField1", BoundSet::Export, "No", "No", true},
    {"LinkControlToField2", BoundSet::Export, "Code", "Code", true},
    {"LinkControlToField3", BoundSet::Export, "Name", "Name", true},
    {"LinkControlToField4", BoundSet::Viewer, "Code", "Code1", true},
    {"LinkControlToField5", BoundSet::Viewer, "Name", "Name1", true},
    {"LinkControlToField6", BoundSet::Viewer, "Image", "Memo3", false},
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

TForm2::TForm2(FileDialogBackend& dialogs, QWidget* parent)
    : QWidget(parent),
      CDS1(QStringLiteral("CDS1"), exportSetFields()),
      Emojis(QStringLiteral("Emojis"), viewerSetFields()),
      ui_(std::make_unique<Ui::TForm2>()),
      runner_(this),
      OpenDialog1(dialogs),
      SaveDialog1(dialogs, QStringLiteral("xml")) {
    initialiseWindowResources();
    makeDesignFontAvailable();
    ui_->setupUi(this);
    sourceGrid_ = std::make_unique<SourceGrid>(chart::columnCount, chart::startRowCount,
                                               chart::fixedRows, chart::fixedColumns);
    QStringList vendors;  // the box's items are the vendors' names with a ";"
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor)
        vendors.append(chart::vendorName(vendor).toString() + u';');
    ui_->ComboBox1->setChoices(vendors);
    sourceGridModel_ = new SourceGridModel(*sourceGrid_, this);
    ui_->StringGrid1->setGridModel(sourceGridModel_);
    makeBindings();
    scaler_ = new DpiScaler(this, designDpi);
    scaleGrids();
    wireEvents();
    acceptFileDrops();
}

// The controls, links and models refer to the record sets and the source grid, which are
// members: they go first, while everything they refer to is still there. The bound edits go
// before them: an edit that loses the focus as it is destroyed must write nothing and show no
// error box.
TForm2::~TForm2() {
    qDeleteAll(findChildren<BoundEdit*>());
    const QObjectList parts = children();
    for (QObject* part : parts)
        delete part;
}

void TForm2::makeBindings() {
    for (const FieldBinding& binding : fieldBindings) {
        RecordSet& set = binding.set == BoundSet::Export ? CDS1 : Emojis;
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
    LinkPropertyToFieldValue =
        std::make_unique<PropertyLink>(Emojis, QStringLiteral("No"), *ui_->No1);
    LinkGridToDataSourceBindSourceDB2 = new RecordTableModel(Emojis, this);
    LinkGridToDataSourceBindSourceDB2->setObjectName(
        QStringLiteral("LinkGridToDataSourceBindSourceDB2"));
    ui_->StringGrid2->setRecordModel(LinkGridToDataSourceBindSourceDB2, &runner_);
}

void TForm2::scaleGrids() {
    const QList<int> widths =
        numbersOf(ui_->StringGrid1->property("designColumnWidths").toString());
    const int rowHeight = ui_->StringGrid1->property("designRowHeight").toInt();
    scaler_->addScaledPart([this, widths, rowHeight](const DpiScaler& scaler) {
        QList<int> scaled;
        for (int width : widths)
            scaled.append(scaler.scaled(width));
        ui_->StringGrid1->setColumnWidths(scaled);
        ui_->StringGrid1->setRowHeight(scaler.scaled(rowHeight));
    });
    // The viewer grid's columns keep their width in the screen's own pixels whatever the
    // density, while Qt counts the window's pixels in units of the screen's scale.
    const int boundWidth = ui_->StringGrid2->property("boundColumnWidth").toInt();
    auto keepViewerColumns = [this, boundWidth] {
        ui_->StringGrid2->setColumnWidths(qRound(boundWidth / devicePixelRatioF()));
    };
    scaler_->addScaledPart([keepViewerColumns](const DpiScaler&) { keepViewerColumns(); });
    connect(LinkGridToDataSourceBindSourceDB2, &QAbstractItemModel::modelReset, this,
            keepViewerColumns);
}

void TForm2::wireEvents() {
    auto wire = [this](auto* sender, auto signal, void (TForm2::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { runner_.run([=, this] { (this->*handler)(); }); });
    };
    wire(ui_->Button1, &QPushButton::clicked, &TForm2::Button1Click);
    wire(ui_->Button2, &QPushButton::clicked, &TForm2::Button2Click);
    wire(ui_->Button3, &QPushButton::clicked, &TForm2::Button3Click);
    wire(ui_->Button4, &QPushButton::clicked, &TForm2::Button4Click);
    wire(ui_->Button5, &QPushButton::clicked, &TForm2::Button5Click);
    wire(ui_->Button6, &QPushButton::clicked, &TForm2::Button6Click);
    wire(ui_->Button7, &QPushButton::clicked, &TForm2::Button7Click);
    wire(ui_->Button8, &QPushButton::clicked, &TForm2::Button8Click);
    wire(ui_->Button9, &QPushButton::clicked, &TForm2::Button9Click);
    wire(ui_->StringGrid1, &SourceGridView::cellClicked, &TForm2::Button4Click);
    wire(ui_->ComboBox1, &VendorComboBox::choiceChanged, &TForm2::ComboBox1Change);
    wire(ui_->StringGrid2, &RecordGridView::recordClicked, &TForm2::StringGrid2Click);
}

void TForm2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    scaler_->followScreens();
}

int TForm2::rowBound() const {
    return ui_->SpinEdit1->upperBound();
}

// Open CSV.
void TForm2::Button1Click() {
    if (const std::optional<QString> path = OpenDialog1.execute(this)) openChart(*path);
}

void TForm2::openChart(const QString& path) {
    showLabelText(ui_->Label1, path);
    ui_->Label1->setToolTip(plainToolTip(path));
    loadTextTable(path);
}

// Reopen.
void TForm2::Button6Click() {
    loadTextTable(ui_->Label1->text());
}

void TForm2::loadTextTable(const QString& path) {
    ui_->Memo1->clear();
    chartText_.clear();
    TextTable table = zephrane::loadTextTable(path);
    ui_->Memo1->setPlainText(table.text);
    chartText_ = std::move(table.text);
    const int lines = int(qMin<qsizetype>(table.lineCount, std::numeric_limits<int>::max()));
    ui_->SpinEdit1->setUpperBound(lines - 1);
    ui_->SpinEdit1->setLowerBound(1);
    sourceGrid_->setRowCount(lines - 1);
}

// Memo -> StringList. The text box would take a U+2028 or U+2029 inside a line for a line break
// of its own, so the chart's text as loaded is split while the box holds it unchanged; once the
// user has edited it, the box's lines are split (its blocks, separated by the paragraph
// separator in its raw text).
void TForm2::Button2Click() {
    if (!ui_->Memo1->document()->isModified())
        splitTextTable(chartText_, u'\n', rowBound(), *sourceGrid_);
    else
        splitTextTable(ui_->Memo1->document()->toRawText(), QChar::ParagraphSeparator, rowBound(),
                       *sourceGrid_);
}

// Markup empty cells.
void TForm2::Button3Click() {
    markupEmptyCells(*sourceGrid_, rowBound());
}

// Select folder with PNG files.
void TForm2::Button5Click() {
    if (const std::optional<QString> path = OpenDialog1.execute(this)) selectPictureFolder(*path);
}

void TForm2::selectPictureFolder(const QString& chosenPath) {
    const QString prefix = folderPrefix(chosenPath);
    showLabelText(ui_->Label5, prefix);
    ui_->Label5->setToolTip(plainToolTip(prefix));
}

// Show.
void TForm2::Button4Click() {
    previewRow(*sourceGrid_, ui_->StringGrid1->currentGridRow(), PictureFolder(ui_->Label5->text()),
               *this);
}

void TForm2::showNumber(const QString& number) {
    showLabelText(ui_->Label3, number);
}

void TForm2::showName(const QString& name) {
    showLabelText(ui_->Label4, name);
}

void TForm2::clearPictures() {
    for (PictureBox* box : {ui_->Image1, ui_->Image2, ui_->Image3, ui_->Image4, ui_->Image5,
                            ui_->Image6, ui_->Image7})
        box->clear();
}

void TForm2::showPicture(int box, const Picture& picture) {
    const std::array<PictureBox*, 7> boxes = {ui_->Image1, ui_->Image2, ui_->Image3, ui_->Image4,
                                              ui_->Image5, ui_->Image6, ui_->Image7};
    boxes[size_t(box)]->showPicture(picture);
}

// Vendor chosen.
void TForm2::ComboBox1Change() {
    if (ui_->ComboBox1->currentIndex() >= 0) {
        ui_->Button7->setEnabled(true);
        ui_->Button8->setEnabled(true);
    }
}

// Generate record set.
void TForm2::Button7Click() {
    GenerationSettings settings;
    settings.rowBound = rowBound();
    settings.vendorColumn = vendorColumn(ui_->ComboBox1->currentIndex());
    settings.note = [this](const GenerationNote& note) { ui_->Memo2->appendPlainText(note.text); };
    generateExportSet(CDS1, *sourceGrid_, PictureFolder(ui_->Label5->text()), settings);
    ui_->Memo2->appendPlainText(QStringLiteral("done"));
}

// Export record set to XML.
void TForm2::Button8Click() {
    if (const std::optional<QString> path = SaveDialog1.execute(this)) saveToFile(CDS1, *path);
}

// Load XML with smiles.
void TForm2::Button9Click() {
    if (const std::optional<QString> path = OpenDialog1.execute(this)) loadFromFile(Emojis, *path);
    showFirstRecord();
}

void TForm2::showFirstRecord() {
    Emojis.first();
    // Equal bounds take every value as it is, so the box shows each record's number exactly.
    ui_->No1->setUpperBound(ui_->No1->lowerBound());
}

// Files dropped on the window: a chart anywhere opens as "1. Open CSV" opens it, a folder or a
// picture on the picture area selects that folder, and a data-packet file on the test section
// loads as "Load XML with smiles" loads it. The text boxes take no drops, so that no file's
// address is typed into one.
void TForm2::acceptFileDrops() {
    for (QWidget* control : findChildren<QWidget*>())
        control->setAcceptDrops(false);
    setAcceptDrops(true);
}

QString TForm2::droppedFile(const QMimeData* data) {
    const QList<QUrl> urls = data->urls();
    return urls.size() == 1 && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}

void TForm2::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm2::dropEvent(QDropEvent* event) {
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    const QPoint at = event->position().toPoint();
    auto within = [at](std::initializer_list<QWidget*> area) {
        QRect united;
        for (QWidget* widget : area)
            united = united.united(widget->geometry());
        return united.contains(at);
    };
    OpenDialog1.remember(path);
    if (within({ui_->Image1, ui_->Image2, ui_->Image3, ui_->Image4, ui_->Image5, ui_->Image6,
                ui_->Image7, ui_->Label3, ui_->Label4})) {
        runner_.run([&] {
            // A folder is chosen as the dialog chooses one: by a name inside it.
            selectPictureFolder(QFileInfo(path).isDir() ? QDir(path).absolutePath() + u'/' : path);
        });
    } else if (within({ui_->Label8, ui_->Button9, ui_->No1, ui_->Image8, ui_->Memo3, ui_->Code1,
                       ui_->Name1, ui_->StringGrid2})) {
        runner_.run([&] {
            loadFromFile(Emojis, path);
            showFirstRecord();
        });
    } else {
        runner_.run([&] { openChart(path); });
    }
}

// Show the current record's picture.
void TForm2::StringGrid2Click() {
    const QByteArray buffer = Emojis.readBlob(imageField);
    ui_->Image8->showPicture(decodeRecordPicture(buffer));
}

}  // namespace zephrane
