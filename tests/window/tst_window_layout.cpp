// The main window as it opens: scaled to the screen's density, grown with the window, its
// settings and names, and the error box.

#include "gui/action_runner.h"
#include "gui/bounded_spin_box.h"
#include "gui/dpi_scaler.h"
#include "gui/picture_box.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QWindow>

#include <map>

using namespace zephrane;
using testing::WindowFixture;

class WindowLayoutTest : public QObject {
    Q_OBJECT

  private slots:
    void scalesTheDesign_data();
    void scalesTheDesign();
    void followsTheScreensDensity();
    void growsWithTheWindow();
    void fitsTheRoomOfASmallScreen_data();
    void fitsTheRoomOfASmallScreen();
    void startsWithItsSettings();
    void namesEveryControl();
    void builtInPictures();
    void errorBoxShowsTheMessage();
    void fullStopRule_data();
    void fullStopRule();
};

// The layout at 96 and 144 dpi, each edge of a control rounded on its own: the split button
// 152, 158, 161 x 25 at 120 dpi, the Test section's picture 1251, 304, 69 x 65, the source grid
// 8, 189, 877 x 409 with its 12-pixel font, 64-pixel fixed column, 120-pixel code column and
// 24-pixel rows, the vendor prompt at 904, 24 and the window of 1353 x 676 in a 13-pixel font.
void WindowLayoutTest::scalesTheDesign_data() {
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("font");
    QTest::addColumn<QRect>("splitButton");
    QTest::addColumn<QRect>("viewerPicture");
    QTest::addColumn<QRect>("sourceGrid");
    QTest::addColumn<QList<int>>("gridFontFixedColumnCodeColumnRow");
    QTest::addColumn<QPoint>("vendorPrompt");
    QTest::newRow("96 dpi") << qreal(96) << QSize(1082, 541) << 10 << QRect(122, 126, 128, 20)
                            << QRect(1001, 243, 55, 52) << QRect(6, 151, 702, 327)
                            << QList<int>{10, 51, 96, 19} << QPoint(723, 19);
    QTest::newRow("144 dpi") << qreal(144) << QSize(1624, 811) << 16 << QRect(182, 190, 194, 30)
                             << QRect(1501, 365, 83, 78) << QRect(10, 227, 1052, 491)
                             << QList<int>{14, 77, 144, 29} << QPoint(1085, 29);
}

// A few controls of each kind prove the scaler: a button, a grid with its own font and column
// widths, a picture box, a label that fits its text, and the window itself.
void WindowLayoutTest::scalesTheDesign() {
    QFETCH(qreal, dpi);
    QFETCH(QSize, window);
    QFETCH(int, font);
    QFETCH(QRect, splitButton);
    QFETCH(QRect, viewerPicture);
    QFETCH(QRect, sourceGrid);
    QFETCH(QList<int>, gridFontFixedColumnCodeColumnRow);
    QFETCH(QPoint, vendorPrompt);
    WindowFixture fixture;
    fixture.form.scaler().apply(dpi);
    QCOMPARE(fixture.form.size(), window);
    QCOMPARE(fixture.form.font().pixelSize(), font);
    QCOMPARE(fixture.child<QWidget>("splitButton")->geometry(), splitButton);
    QCOMPARE(fixture.child<QWidget>("viewerPicture")->geometry(), viewerPicture);
    auto* grid = fixture.child<QTableView>("sourceGrid");
    QCOMPARE(grid->geometry(), sourceGrid);
    QCOMPARE((QList<int>{grid->font().pixelSize(), grid->verticalHeader()->width(),
                         grid->columnWidth(0), grid->rowHeight(0)}),
             gridFontFixedColumnCodeColumnRow);
    auto* label = fixture.child<QLabel>("vendorPrompt");
    QCOMPARE(label->pos(), vendorPrompt);
    QCOMPARE(label->size(), label->sizeHint());
}

void WindowLayoutTest::followsTheScreensDensity() {
    WindowFixture window;
    QScreen* screen = window.form.windowHandle()->screen();
    const qreal dpi = screen->logicalDotsPerInch();
    const QRect atStart = window.child<QWidget>("splitButton")->geometry();
    emit screen->logicalDotsPerInchChanged(144);  // as when the screen's density changes
    QCOMPARE(window.child<QWidget>("splitButton")->geometry(), QRect(182, 190, 194, 30));
    QCOMPARE(window.form.font().pixelSize(), 16);
    emit screen->logicalDotsPerInchChanged(dpi);
    QCOMPARE(window.child<QWidget>("splitButton")->geometry(), atStart);
}

// Controls that do not overlap in the design must not overlap as laid out: a label grown to
// its text may not cover the box beside it.
static void verifyNoNewOverlaps(const QWidget& form, const std::map<QString, QRect>& design) {
    const QList<QWidget*> controls = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        QVERIFY2(form.rect().contains(control->geometry()), qPrintable(control->objectName()));
        for (QWidget* other : controls) {
            if (other == control ||
                design.at(control->objectName()).intersects(design.at(other->objectName())))
                continue;  // controls that overlap by design, as a label beside its box
            QVERIFY2(!control->geometry().intersects(other->geometry()),
                     qPrintable(control->objectName() + " and " + other->objectName()));
        }
    }
}

static std::map<QString, QRect> layoutOf(const QWidget& form) {
    std::map<QString, QRect> layout;
    for (QWidget* control : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        layout[control->objectName()] = control->geometry();
    return layout;
}

void WindowLayoutTest::fitsTheRoomOfASmallScreen_data() {
    QTest::addColumn<QSize>("room");
    QTest::newRow("1920 x 1200 at 2") << QSize(960, 600);
    QTest::newRow("1366 x 768 at 1.5") << QSize(911, 512);
}

// On a screen whose room is smaller than the scaled layout, the layout shrinks until the window
// and its frame fit: every control is in reach and every caption stays clear of its neighbours.
void WindowLayoutTest::fitsTheRoomOfASmallScreen() {
    QFETCH(QSize, room);
    WindowFixture window;
    const std::map<QString, QRect> design = layoutOf(window.form);
    window.form.scaler().setRoom(room);
    window.form.scaler().apply(96);
    const QSize size = window.form.size();
    QVERIFY2(size.width() <= room.width() - 8 && size.height() <= room.height() - 48,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    QCOMPARE(window.form.minimumSize(), size);
    verifyNoNewOverlaps(window.form, design);
    QVERIFY(window.form.font().pixelSize() >= 8);
    // A long path cuts itself short in the window's font; it is no caption to shrink.
    auto* path = window.child<QLabel>("chartPathLabel");
    path->setText(QStringLiteral("/home/someone/charts/") + QString(300, u'x') +
                  QStringLiteral(".csv"));
    window.form.scaler().apply(96);
    QCOMPARE(path->font().pixelSize(), window.form.font().pixelSize());
    window.form.scaler().setRoom(QSize(2560, 1600));
    QCOMPARE(window.form.size(), QSize(1082, 541));
}

// The window may be enlarged, never made smaller than it starts; the chart text, the source
// grid, the log and the viewer grid take the room, and nothing overlaps or leaves the window.
void WindowLayoutTest::growsWithTheWindow() {
    WindowFixture window;
    const QSize start = window.form.size();
    QCOMPARE(window.form.minimumSize(), start);
    const std::map<QString, QRect> before = layoutOf(window.form);
    window.form.resize(start + QSize(300, 200));
    for (const char* grows : {"chartText", "sourceGrid", "generatorLog", "viewerGrid"}) {
        const QRect now = window.child<QWidget>(grows)->geometry();
        QVERIFY2(now.width() > before.at(grows).width(), grows);
    }
    for (const char* taller : {"sourceGrid", "viewerGrid", "generatorLog", "chartText"}) {
        const QRect now = window.child<QWidget>(taller)->geometry();
        QVERIFY2(now.height() > before.at(taller).height(), taller);
    }
    verifyNoNewOverlaps(window.form, before);
    window.form.resize(start);
    QCOMPARE(window.child<QWidget>("viewerGrid")->geometry(), before.at("viewerGrid"));
}

void WindowLayoutTest::startsWithItsSettings() {
    WindowFixture window;
    QVERIFY(!window.form.windowIcon().isNull());
    QVERIFY(!window.child<QPushButton>("generateButton")->isEnabled());
    QVERIFY(!window.child<QPushButton>("exportButton")->isEnabled());
    auto* combo = window.child<QComboBox>("vendorBox");
    QCOMPARE(combo->currentIndex(), -1);
    auto* spin = window.child<BoundedSpinBox>("rowSpin");
    auto* grid = window.child<QTableView>("sourceGrid");
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, 0));  // column 1, row 1
    auto* viewer = window.child<QTableView>("viewerGrid");
    QCOMPARE(viewer->model()->columnCount(), 4);
    QCOMPARE(viewer->model()->rowCount(), 1);
    QCOMPARE(viewer->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Image"));
    // No placeholder shows: the chart box starts empty with a hint, the row labels empty.
    auto* chart = window.child<QPlainTextEdit>("chartText");
    QCOMPARE(chart->toPlainText(), QString());
    QVERIFY(!chart->placeholderText().isEmpty());
    QCOMPARE(window.child<QLabel>("rowNumberLabel")->text(), QString());
    QCOMPARE(window.child<QLabel>("rowNameLabel")->text(), QString());
    QCOMPARE(window.child<QPlainTextEdit>("viewerPictureInfo")->toPlainText(), QString());
    // Spinning the row number by hand runs nothing and changes no record.
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(window.child<BoundedSpinBox>("viewerNoBox"), Qt::Key_Up);
    QVERIFY(window.errors.take().isEmpty());
    QVERIFY(!window.form.session().exportSet().isActive());
}

// Every control has a name that assistive technology reads out.
void WindowLayoutTest::namesEveryControl() {
    WindowFixture window;
    for (QWidget* control : window.form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(),
                 qPrintable(control->objectName()));
    }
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
    window.click("markupButton");  // before any split
    QCOMPARE(window.errors.boxes.size(), 1);
    const testing::ErrorBoxes::Box box = window.errors.boxes.first();
    QCOMPARE(box.text, QStringLiteral("Split the chart first (button 3)"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.title, QStringLiteral("tst_window_layout"));  // the program file's name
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
