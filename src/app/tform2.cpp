/*
 * Runs the main window, from a chart file to an exported record set, and a viewer for such sets. A
 * chart goes from file to text box, from there into the source grid, and with the chosen vendor
 * and picture folder into CDS1, which is then saved; each step has its own button and works on
 * what the earlier ones left. The viewer loads a file into Emojis, whose fields reach the controls
 * through links. Labels double as storage: the chart path and the picture folder are read back
 * from their text. Every wired event runs its handler through runner_.
 */
#include "app/tform2.h"

#include "app/bound_edit.h"
#include "app/dpi_scaler.h"
#include "export/generation.h"
#include "export/vendor.h"
#include "record_set/data_packet_file.h"
#include "record_set/emoji_record_sets.h"
#include "source_table/image_name_markup.h"
#include "source_table/picture_folder.h"
#include "source_table/table_split.h"
#include "source_table/text_table.h"
#include "viewer/record_picture.h"

#include <QTextDocument>

#include <array>
#include <limits>

// The window's built-in pictures live in a library, whose resources must be named to be linked.
static void initialiseWindowResources() {
    // The macro declares a function of the global namespace, so it must be expanded outside
    // zephrane; that is why this helper stands above the namespace.
    Q_INIT_RESOURCE(resources);
}

namespace zephrane {
namespace {

constexpr qreal designDpi = 120;

enum class BoundSet { Export, Viewer };

// The window's control-to-field links, as layout data: name, record set, field, control, and
// whether Enter writes the field.
struct FieldBinding {
    // The control is found by its object name, so a control renamed in the layout must be renamed
    // here too.
    const char* name;
    BoundSet set;
    const char* field;
    const char* control;
    bool enterWrites;
};

// The count must match the entries: a larger one would add entries of null pointers, which
// makeBindings would go on to use.
constexpr std::array<FieldBinding, 6> fieldBindings = {{
    {"LinkControlToField1", BoundSet::Export, "No", "No", true},
    {"LinkControlToField2", BoundSet::Export, "Code", "Code", true},
    {"LinkControlToField3", BoundSet::Export, "Name", "Name", true},
    {"LinkControlToField4", BoundSet::Viewer, "Code", "Code1", true},
    {"LinkControlToField5", BoundSet::Viewer, "Name", "Name1", true},
    {"LinkControlToField6", BoundSet::Viewer, "Image", "Memo3", false},
}};

// Reads a comma-separated list, as the layout's width property holds it: "60,80" gives 60 and 80.
// A part that is not a number becomes 0 and keeps its place, so later widths stay with their
// columns.
QList<int> numbersOf(const QString& list) {
    QList<int> numbers;
    for (QStringView part : QStringView(list).split(u','))
        numbers.append(part.toInt());
    return numbers;
}

}  // namespace

// Setting the text does not resize a label that no layout manages; without adjustSize a longer
// text would be cut off.
void showLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

TForm2::TForm2(FileDialogBackend& dialogs, QWidget* parent)
    : QWidget(parent),
      CDS1(QStringLiteral("CDS1"), exportSetFields()),
      Emojis(QStringLiteral("Emojis"), viewerSetFields()),
      runner_(this),
      OpenDialog1(dialogs),
      SaveDialog1(dialogs, QStringLiteral("xml")) {
    // The order matters from here on: the resources come before the controls that may show them,
    // and setupUi makes StringGrid1 and its design properties before they are read. The source
    // grid must exist before its model, and the controls before they are bound, scaled and wired.
    initialiseWindowResources();
    setupUi(this);
    const QVariant columns = StringGrid1->property("designColumnCount");
    const QVariant rows = StringGrid1->property("designRowCount");
    sourceGrid_ = std::make_unique<SourceGrid>(columns.toInt(), rows.toInt(), 1, 1);
    sourceGridModel_ = new SourceGridModel(*sourceGrid_, this);
    StringGrid1->setGridModel(sourceGridModel_);
    makeBindings();
    scaler_ = new DpiScaler(this, designDpi);
    scaleGrids();
    wireEvents();
}

// The controls, links and models refer to the record sets and the source grid, which are
// members: they go first, while everything they refer to is still there.
TForm2::~TForm2() {
    // Works on a copy of the list, because each deleted child takes itself out of the window's own
    // list. Left to QWidget's destructor, the children would go only after this class's members
    // were destroyed.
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
        // Tries the name as a single-line box first, then as a multi-line one. A control in the
        // table must be one of the two, or BoundEdit is given a null pointer.
        if (auto* line = findChild<QLineEdit*>(control))
            edit = new BoundEdit(line, set, field, binding.enterWrites, runner_);
        else
            edit = new BoundEdit(findChild<QPlainTextEdit*>(control), set, field,
                                 binding.enterWrites, runner_);
        edit->setObjectName(QString::fromLatin1(binding.name));
    }
    LinkPropertyToFieldValue = std::make_unique<PropertyLink>(Emojis, QStringLiteral("No"), *No1);
    LinkGridToDataSourceBindSourceDB2 = new RecordTableModel(Emojis, this);
    LinkGridToDataSourceBindSourceDB2->setObjectName(
        QStringLiteral("LinkGridToDataSourceBindSourceDB2"));
    StringGrid2->setRecordModel(LinkGridToDataSourceBindSourceDB2, &runner_);
}

void TForm2::scaleGrids() {
    const QList<int> widths = numbersOf(StringGrid1->property("designColumnWidths").toString());
    const int rowHeight = StringGrid1->property("designRowHeight").toInt();
    // The design sizes are captured by value, since the function is kept after scaleGrids returns.
    // Each run starts from them and not from the current widths, so rounding does not add up over
    // several changes of density.
    scaler_->addScaledPart([this, widths, rowHeight](const DpiScaler& scaler) {
        QList<int> scaled;
        for (int width : widths)
            scaled.append(scaler.scaled(width));
        StringGrid1->setColumnWidths(scaled);
        StringGrid1->setRowHeight(scaler.scaled(rowHeight));
    });
    // The viewer grid's columns keep their width whatever the density.
    StringGrid2->setColumnWidths(StringGrid2->property("boundColumnWidth").toInt());
}

void TForm2::wireEvents() {
    // One lambda serves every event because the handlers share one signature: Qt drops the signal
    // arguments that the slot does not take. The handler pointer is copied into the inner
    // function, which therefore needs nothing from the outer one's scope.
    auto wire = [this](auto* sender, auto signal, void (TForm2::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { runner_.run([=, this] { (this->*handler)(); }); });
    };
    wire(Button1, &QPushButton::clicked, &TForm2::Button1Click);
    wire(Button2, &QPushButton::clicked, &TForm2::Button2Click);
    wire(Button3, &QPushButton::clicked, &TForm2::Button3Click);
    wire(Button4, &QPushButton::clicked, &TForm2::Button4Click);
    wire(Button5, &QPushButton::clicked, &TForm2::Button5Click);
    wire(Button6, &QPushButton::clicked, &TForm2::Button6Click);
    wire(Button7, &QPushButton::clicked, &TForm2::Button7Click);
    wire(Button8, &QPushButton::clicked, &TForm2::Button8Click);
    wire(Button9, &QPushButton::clicked, &TForm2::Button9Click);
    // A click on a cell does the same as the Show button: the handler asks the grid for its
    // current row, so it needs no argument.
    wire(StringGrid1, &SourceGridView::cellClicked, &TForm2::Button4Click);
    wire(ComboBox1, &VendorComboBox::choiceChanged, &TForm2::ComboBox1Change);
    wire(StringGrid2, &RecordGridView::recordClicked, &TForm2::StringGrid2Click);
}

void TForm2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    scaler_->followScreens();
}

// Open CSV.
void TForm2::Button1Click() {
    const std::optional<QString> path = OpenDialog1.execute(this);
    if (!path) return;
    // Reopen takes its path from this label. It is set before loading, so a file that fails to
    // load can be tried again with Reopen.
    showLabelText(Label1, *path);
    Memo1->clear();
    loadTextTable(*path);
}

// Reopen.
void TForm2::Button6Click() {
    Memo1->clear();
    loadTextTable(Label1->text());
}

void TForm2::loadTextTable(const QString& path) {
    // The qualified name picks the free function; a plain loadTextTable would find this member
    // instead.
    const TextTable table = zephrane::loadTextTable(path);
    Memo1->setPlainText(table.text);
    // Limits the count before narrowing it to int, so a huge count cannot wrap round. A chart of 5
    // lines gives an upper bound of 4 and 4 grid rows. The cells are filled later, by
    // Button2Click.
    const int lines = int(qMin<qsizetype>(table.lineCount, std::numeric_limits<int>::max()));
    SpinEdit1->setUpperBound(lines - 1);
    SpinEdit1->setLowerBound(1);
    sourceGrid_->setRowCount(lines - 1);
}

// Memo -> StringList. The text box keeps its lines as blocks, separated by the paragraph
// separator in its raw text.
void TForm2::Button2Click() {
    // The raw text is used because toPlainText would also turn no-break spaces into ordinary ones
    // and so change cells.
    splitTextTable(Memo1->document()->toRawText(), QChar::ParagraphSeparator, rowBound(),
                   *sourceGrid_);
}

// Markup empty cells.
void TForm2::Button3Click() {
    markupEmptyCells(*sourceGrid_, rowBound());
}

// Select folder with PNG files.
void TForm2::Button5Click() {
    // The user picks a file, and folderPrefix makes the folder from its path. OpenDialog1 is
    // shared with the chart and viewer buttons, so the next of them opens at this path.
    if (const std::optional<QString> path = OpenDialog1.execute(this))
        showLabelText(Label5, folderPrefix(*path));
}

// Show.
void TForm2::Button4Click() {
    previewRow(*sourceGrid_, StringGrid1->currentGridRow(), PictureFolder(Label5->text()), *this);
}

void TForm2::showNumber(const QString& number) {
    showLabelText(Label3, number);
}

void TForm2::showName(const QString& name) {
    showLabelText(Label4, name);
}

void TForm2::clearPictures() {
    for (PictureBox* box : {Image1, Image2, Image3, Image4, Image5, Image6, Image7})
        box->clear();
}

void TForm2::showPicture(int box, const Picture& picture) {
    const std::array<PictureBox*, 7> boxes = {Image1, Image2, Image3, Image4,
                                              Image5, Image6, Image7};
    // Boxes count from 0: box 0 is Image1 and box 6 is Image7. The index is not checked, so the
    // caller must stay within 0 to 6.
    boxes[size_t(box)]->showPicture(picture);
}

// Vendor chosen.
void TForm2::ComboBox1Change() {
    // A negative index means that nothing is chosen. Going back to no choice does not disable the
    // buttons here.
    if (ComboBox1->currentIndex() >= 0) {
        Button7->setEnabled(true);
        Button8->setEnabled(true);
    }
}

// Generate record set.
void TForm2::Button7Click() {
    GenerationSettings settings;
    settings.rowBound = rowBound();
    settings.vendorColumn = vendorColumn(ComboBox1->currentIndex());
    // Each note becomes a line in Memo2 as it is reported. An error thrown by the generation skips
    // the "done" line, so that line marks a run that reached its end.
    settings.note = [this](const GenerationNote& note) { Memo2->appendPlainText(note.text); };
    generateExportSet(CDS1, *sourceGrid_, PictureFolder(Label5->text()), settings);
    Memo2->appendPlainText(QStringLiteral("done"));
}

// Export record set to XML.
void TForm2::Button8Click() {
    if (const std::optional<QString> path = SaveDialog1.execute(this)) saveToFile(CDS1, *path);
}

// Load XML with smiles.
void TForm2::Button9Click() {
    if (const std::optional<QString> path = OpenDialog1.execute(this)) loadFromFile(Emojis, *path);
    // Runs after a cancelled dialog too: the records then stay, but the position goes back to the
    // first.
    Emojis.first();
    // Equal bounds take every value as it is, so the box shows each record's number exactly.
    No1->setUpperBound(No1->lowerBound());
}

// Show the current record's picture.
void TForm2::StringGrid2Click() {
    const QByteArray buffer = Emojis.readBlob(imageField);
    Image8->showPicture(decodeRecordPicture(buffer));
}

}  // namespace zephrane
