// The main window as it opens: every control in place with its text, settings and tab order,
// scaled to the screen's density, and the error box.

#include "gui/action_runner.h"
#include "gui/bounded_spin_box.h"
#include "gui/dpi_scaler.h"
#include "gui/picture_box.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QWindow>

#include <cmath>

using namespace zephrane;
using testing::WindowFixture;

namespace {

struct Placed {
    const char* name;
    QRect design;  // a label's width and height are its text's
    const char* text;
};

const std::vector<Placed>& placedControls() {
    static const std::vector<Placed> controls = {
        {"openChartButton", {8, 9, 81, 25}, "1. Open CSV"},
        {"chartPathLabel", {89, 8, 0, 0}, "No CSV file loaded"},
        {"pictureFolderButton", {261, 8, 207, 25}, "2. Select folder with PNG files"},
        {"pictureFolderLabel", {474, 8, 0, 0}, "No picture folder chosen"},
        {"reopenButton", {736, 8, 75, 25}, "Reopen"},
        {"chartText", {8, 40, 873, 89}, ""},
        {"rowSpinLabel", {8, 135, 0, 0}, "String No"},
        {"rowSpin", {8, 157, 121, 26}, "1"},
        {"splitButton", {152, 158, 161, 25}, "3. Memo -> StringList"},
        {"markupButton", {319, 158, 178, 25}, "4. Markup empty cells"},
        {"sourceGrid", {8, 189, 877, 409}, nullptr},
        {"showButton", {760, 596, 75, 25}, "Show"},
        {"applPicture", {80, 608, 57, 57}, nullptr},
        {"googPicture", {143, 608, 57, 57}, nullptr},
        {"fbPicture", {206, 608, 57, 57}, nullptr},
        {"windPicture", {269, 608, 57, 57}, nullptr},
        {"twtrPicture", {332, 608, 57, 57}, nullptr},
        {"joyPicture", {395, 608, 57, 57}, nullptr},
        {"samsPicture", {458, 608, 57, 57}, nullptr},
        {"rowNumberLabel", {8, 624, 0, 0}, ""},
        {"rowNameLabel", {521, 624, 0, 0}, ""},
        {"exportSectionLabel", {904, 2, 0, 0}, "Export section"},
        {"vendorPrompt", {904, 24, 0, 0}, "What type of emojis to export"},
        {"vendorBox", {1080, 21, 145, 24}, "Select emojis type"},
        {"generateButton", {909, 46, 165, 25}, "Generate record set"},
        {"exportButton", {1080, 51, 165, 25}, "Export record set to XML"},
        {"generatorLog", {909, 82, 336, 89}, "Generator's log\n"},
        {"exportNoEdit", {912, 184, 89, 24}, ""},
        {"exportCodeEdit", {1007, 184, 184, 24}, ""},
        {"exportNameEdit", {1197, 184, 123, 24}, ""},
        {"testSectionLabel", {912, 274, 0, 0}, "Test section"},
        {"loadButton", {909, 296, 137, 25}, "Load XML with smiles"},
        {"viewerNoBox", {904, 327, 121, 26}, "0"},
        {"viewerPicture", {1251, 304, 69, 65}, nullptr},
        {"viewerPictureInfo", {1251, 375, 94, 34}, ""},
        {"viewerCodeEdit", {904, 385, 129, 24}, ""},
        {"viewerNameEdit", {1039, 385, 206, 24}, ""},
        {"viewerGrid", {904, 415, 441, 105}, nullptr},
    };
    return controls;
}

QString textOf(QWidget* widget) {
    if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) return memo->toPlainText();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
    if (auto* spin = qobject_cast<QSpinBox*>(widget)) return spin->text();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText();
    return QString();
}

int scaled(int length, qreal factor) {
    return int(std::lround(length * factor));
}

}  // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT

  private slots:
    void placesEveryControl_data();
    void placesEveryControl();
    void followsTheScreensDensity();
    void followsTheTabOrder();
    void startsWithItsSettings();
    void builtInPictures();
    void errorBoxShowsTheMessage();
    void fullStopRule_data();
    void fullStopRule();
};

void WindowLayoutTest::placesEveryControl_data() {
    QTest::addColumn<qreal>("dpi");
    QTest::newRow("design density") << qreal(120);
    QTest::newRow("96 dpi") << qreal(96);
    QTest::newRow("144 dpi") << qreal(144);
    QTest::newRow("192 dpi") << qreal(192);
}

void WindowLayoutTest::placesEveryControl() {
    QFETCH(qreal, dpi);
    WindowFixture window;
    window.form.scaler().apply(dpi);
    const qreal factor = dpi / 120;
    QCOMPARE(window.form.windowTitle(), QStringLiteral("Zephrane"));
    QCOMPARE(window.form.size(), QSize(scaled(1353, factor), scaled(676, factor)));
    QCOMPARE(window.form.font().pixelSize(), scaled(13, factor));
    for (const Placed& placed : placedControls()) {
        QWidget* widget = window.child<QWidget>(placed.name);
        const QRect& d = placed.design;
        QVERIFY2(widget->isVisible(), placed.name);
        QCOMPARE(widget->pos(), QPoint(scaled(d.x(), factor), scaled(d.y(), factor)));
        if (d.width() > 0) {
            QCOMPARE(widget->width(), scaled(d.x() + d.width(), factor) - scaled(d.x(), factor));
            QCOMPARE(widget->height(), scaled(d.y() + d.height(), factor) - scaled(d.y(), factor));
        } else {
            QCOMPARE(widget->size(), widget->sizeHint());  // labels fit their text
        }
        if (placed.text) QCOMPARE(textOf(widget), QString::fromUtf8(placed.text));
    }
    auto* sourceGrid = window.child<QTableView>("sourceGrid");
    QCOMPARE(sourceGrid->font().pixelSize(), scaled(12, factor));
    QCOMPARE(sourceGrid->verticalHeader()->width(), scaled(64, factor));
    QCOMPARE(sourceGrid->columnWidth(0), scaled(120, factor));
    QCOMPARE(sourceGrid->columnWidth(8), scaled(64, factor));
    QCOMPARE(sourceGrid->rowHeight(0), scaled(24, factor));
    auto* viewerGrid = window.child<QTableView>("viewerGrid");
    // 64 of the screen's own pixels, whatever the density.
    QCOMPARE(qRound(viewerGrid->columnWidth(0) * viewerGrid->devicePixelRatioF()), 64);
}

void WindowLayoutTest::followsTheScreensDensity() {
    WindowFixture window;
    QScreen* screen = window.form.windowHandle()->screen();
    const qreal dpi = screen->logicalDotsPerInch();
    QCOMPARE(window.child<QWidget>("splitButton")->geometry(),
             QRect(scaled(152, dpi / 120), scaled(158, dpi / 120),
                   scaled(152 + 161, dpi / 120) - scaled(152, dpi / 120),
                   scaled(158 + 25, dpi / 120) - scaled(158, dpi / 120)));
    emit screen->logicalDotsPerInchChanged(144);  // as when the screen's density changes
    QCOMPARE(window.child<QWidget>("splitButton")->geometry(), QRect(182, 190, 194, 30));
    QCOMPARE(window.form.font().pixelSize(), 16);
    emit screen->logicalDotsPerInchChanged(dpi);
    QCOMPARE(window.child<QWidget>("splitButton")->pos(),
             QPoint(scaled(152, dpi / 120), scaled(158, dpi / 120)));
}

void WindowLayoutTest::followsTheTabOrder() {
    WindowFixture window;
    const QStringList order = {
        "openChartButton", "chartText",        "rowSpin",        "sourceGrid",
        "splitButton",     "markupButton",     "showButton",     "pictureFolderButton",
        "reopenButton",    "vendorBox",        "generateButton", "exportButton",
        "generatorLog",    "exportNoEdit",     "exportCodeEdit", "exportNameEdit",
        "viewerCodeEdit",  "viewerNameEdit",   "loadButton",     "viewerNoBox",
        "viewerGrid",      "viewerPictureInfo"};
    QStringList seen;
    QWidget* widget = window.child<QWidget>("openChartButton");
    do {
        if (order.contains(widget->objectName()) && !seen.contains(widget->objectName()))
            seen.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != window.child<QWidget>("openChartButton"));
    QCOMPARE(seen, order);
}

void WindowLayoutTest::startsWithItsSettings() {
    WindowFixture window;
    QVERIFY(!window.child<QPushButton>("generateButton")->isEnabled());
    QVERIFY(!window.child<QPushButton>("exportButton")->isEnabled());
    auto* combo = window.child<QComboBox>("vendorBox");
    QCOMPARE(combo->currentIndex(), -1);
    QVERIFY(combo->isEditable());
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    QCOMPARE(items, (QStringList{"Appl;", "Goog;", "FB;", "Wind;", "Twtr;", "Joy;", "Sams;"}));
    auto* spin = window.child<BoundedSpinBox>("rowSpin");
    QCOMPARE(spin->lowerBound(), 0);
    QCOMPARE(spin->upperBound(), 0);
    QCOMPARE(spin->value(), 1);
    auto* grid = window.child<QTableView>("sourceGrid");
    QCOMPARE(grid->model()->columnCount() + 1, 10);
    QCOMPARE(grid->model()->rowCount() + 1, 7);
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, 0));  // column 1, row 1
    auto* viewer = window.child<QTableView>("viewerGrid");
    QCOMPARE(viewer->model()->columnCount(), 4);
    QCOMPARE(viewer->model()->rowCount(), 1);
    QCOMPARE(viewer->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Image"));
    auto* memo1 = window.child<QPlainTextEdit>("chartText");
    QCOMPARE(memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Spinning by hand runs nothing and changes no record.
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(window.child<BoundedSpinBox>("viewerNoBox"), Qt::Key_Up);
    QVERIFY(window.errors.take().isEmpty());
    QVERIFY(!window.form.exportSet.isActive());
}

void WindowLayoutTest::builtInPictures() {
    WindowFixture window;
    const QImage face = window.child<PictureBox>("applPicture")->image();
    QCOMPARE(face.size(), QSize(72, 72));
    QCOMPARE(qAlpha(face.pixel(0, 0)), 0);  // the transparency table's background
    QCOMPARE(qAlpha(face.pixel(36, 36)), 255);
    const QImage blank = window.child<PictureBox>("viewerPicture")->image();
    QCOMPARE(blank.size(), QSize(69, 65));
    for (int y = 0; y < blank.height(); y += 8)
        for (int x = 0; x < blank.width(); x += 8)
            QCOMPARE(qAlpha(blank.pixel(x, y)), 0);
    for (const char* empty : {"googPicture", "samsPicture"})
        QVERIFY(window.child<PictureBox>(empty)->image().isNull());
}

void WindowLayoutTest::errorBoxShowsTheMessage() {
    WindowFixture window;
    window.click("reopenButton");  // Reopen before any Open: "No CSV file loaded" is the file name
    QCOMPARE(window.errors.boxes.size(), 1);
    const testing::ErrorBoxes::Box box = window.errors.boxes.first();
    QCOMPARE(box.text,
             QStringLiteral("Cannot open file \"%1\". No such file or directory.")
                 .arg(QFileInfo(QStringLiteral("No CSV file loaded")).absoluteFilePath()));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QCOMPARE(box.title, program.left(1) + program.mid(1).section(u'.', 0, 0).toLower());
    QCOMPARE(window.child<QPlainTextEdit>("chartText")->toPlainText(), QString());
    // The window goes on as before.
    QVERIFY(window.form.isVisible());
}

void WindowLayoutTest::fullStopRule_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Field 'No' not found"
                            << "Field 'No' not found.";
    QTest::newRow("digit") << "byte 5"
                           << "byte 5.";
    QTest::newRow("closing bracket") << "damaged (byte 5)"
                                     << "damaged (byte 5)";
    QTest::newRow("quotation mark") << "the file \"x\""
                                    << "the file \"x\"";
    QTest::newRow("full stop") << "done."
                               << "done.";
    QTest::newRow("exclamation mark") << "stop!"
                                      << "stop!";
    QTest::newRow("empty") << ""
                           << "";
}

void WindowLayoutTest::fullStopRule() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ActionRunner::shownMessage(message), shown);
}

QTEST_MAIN(WindowLayoutTest)
#include "tst_window_layout.moc"
