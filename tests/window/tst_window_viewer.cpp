// The test section on the real window: loading a saved file, the viewer grid and edits, and the
// current record's picture, drawn with its own transparency or with its top-left colour left out.

#include "core/emoji_fields.h"
#include "gui/bound_edit.h"
#include "gui/bounded_spin_box.h"
#include "gui/picture_box.h"
#include "packet/packet_file.h"
#include "png_fixtures.h"
#include "window_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QWheelEvent>

using namespace zephrane;
using testing::WindowFixture;

namespace {

using testing::saveRecords;
using Saved = testing::SavedRecord;

struct ViewerWindow : WindowFixture {
    QTableView* grid() const { return child<QTableView>("viewerGrid"); }
    QString gridText(int row, int column) const {
        return grid()->model()->index(row, column).data().toString();
    }
    // The Test section's picture once every picture asked for is drawn.
    QImage shown() {
        settle();
        return child<PictureBox>("viewerPicture")->image();
    }
    void load(const QString& path) { clickChoosing("loadButton", path); }
    void clickRow(int row, int column = 1) {
        const QRect rect = grid()->visualRect(grid()->model()->index(row, column));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Three records whose pictures differ in size, so that each can be told apart.
    QString loadThree() {
        return saveRecords(workspace, QStringLiteral("three.xml"),
                           {{1, "U+1F600", "grinning face", testing::rgbPng(5, 5)},
                            {2, "U+1F603", "second", testing::palettePng(6, 5).png},
                            {4, "U+1F601", "fourth", testing::greyPng(7, 7)}});
    }
};

const QString invalidHeader = QStringLiteral(
    "The file being read is not a valid \"Portable Network Graphics\" image because it contains "
    "an invalid header. This file may be corrupted, try obtaining it again.");

}  // namespace

class WindowViewerTest : public QObject {
    Q_OBJECT

  private slots:
    void listsTheLoadedRecords();
    void clickingARowShowsItsPicture();
    void everyMoveShowsTheCurrentRecordsPicture_data();
    void everyMoveShowsTheCurrentRecordsPicture();
    void drawsATransparencyTableAsGiven();
    void leavesOutTheKeyColourOnlyWithoutTransparency();
    void marksPicturesItCannotShow();
    void beforeAnythingIsLoaded();
    void failedLoadKeepsTheLoadedSet_data();
    void failedLoadKeepsTheLoadedSet();
    void showsLongNamesWhole();
    void showsMegabyteTextsCutInTheGrid();
    void numberBoxFollowsTheRecord();
    void pictureInfoCannotBeEdited();
    void reloadingShowsTheFirstRecordsPicture();
    void numbersAndPictureSizesShowWhole();
};

void WindowViewerTest::listsTheLoadedRecords() {
    ViewerWindow window;
    window.load(window.loadThree());
    QVERIFY(window.errors.take().isEmpty());
    QAbstractItemModel* model = window.grid()->model();
    QCOMPARE(model->rowCount(), 3);
    QStringList captions;
    for (int column = 0; column < model->columnCount(); ++column)
        captions.append(model->headerData(column, Qt::Horizontal).toString());
    QCOMPARE(captions, (QStringList{"No", "Code", "Name", "Image"}));
    QCOMPARE(window.gridText(2, 0), QStringLiteral("4"));
    QCOMPARE(window.gridText(1, 1), QStringLiteral("U+1F603"));
    QCOMPARE(window.gridText(0, 3), QStringLiteral("PNG 5 \u00D7 5"));
    QCOMPARE(window.gridText(1, 3), QStringLiteral("PNG 6 \u00D7 5"));
    QCOMPARE(window.child<QLineEdit>("viewerCodeEdit")->text(), QStringLiteral("U+1F600"));
    QCOMPARE(window.child<QLineEdit>("viewerNameEdit")->text(), QStringLiteral("grinning face"));
    QCOMPARE(window.child<QPlainTextEdit>("viewerPictureInfo")->toPlainText(),
             QStringLiteral("PNG\n5 \u00D7 5"));
    QCOMPARE(window.shown().size(), QSize(5, 5));  // the first record's, as soon as it loads
}

void WindowViewerTest::clickingARowShowsItsPicture() {
    ViewerWindow window;
    window.load(window.loadThree());
    window.clickRow(1);
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(window.shown().size(), QSize(6, 5));
    QCOMPARE(window.child<QLineEdit>("viewerCodeEdit")->text(), QStringLiteral("U+1F603"));
    QCOMPARE(window.child<QLineEdit>("viewerNameEdit")->text(), QStringLiteral("second"));
    window.clickRow(1);  // the selected row again: still reported
    QCOMPARE(window.shown().size(), QSize(6, 5));
}

// However a record becomes current, its picture is shown. Each move starts on the second record
// of five (numbered 10, 20, ... and with pictures 1 to 5 pixels wide).
void WindowViewerTest::everyMoveShowsTheCurrentRecordsPicture_data() {
    QTest::addColumn<std::function<void(ViewerWindow&)>>("move");
    QTest::addColumn<int>("row");
    using Move = std::function<void(ViewerWindow&)>;
    auto key = [](Qt::Key pressed) {
        return Move([pressed](ViewerWindow& w) {
            w.grid()->setFocus();
            QTest::keyClick(QApplication::focusWidget(), pressed);
        });
    };
    QTest::newRow("Down") << key(Qt::Key_Down) << 2;
    QTest::newRow("Up") << key(Qt::Key_Up) << 0;
    QTest::newRow("End") << key(Qt::Key_End) << 4;
    QTest::newRow("Home") << key(Qt::Key_Home) << 0;
    // Three pages reach either end, however many rows a page holds.
    auto pages = [](Qt::Key pressed) {
        return Move([pressed](ViewerWindow& w) {
            w.grid()->setFocus();
            for (int page = 0; page < 3; ++page)
                QTest::keyClick(QApplication::focusWidget(), pressed);
        });
    };
    QTest::newRow("PageDown") << pages(Qt::Key_PageDown) << 4;
    QTest::newRow("PageUp") << pages(Qt::Key_PageUp) << 0;
    QTest::newRow("wheel") << Move([](ViewerWindow& w) {
        QWheelEvent wheel(QPointF(5, 5), w.grid()->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.grid()->viewport(), &wheel);
    }) << 2;
    QTest::newRow("a click") << Move([](ViewerWindow& w) { w.clickRow(3); }) << 3;
    QTest::newRow("typing a code in its column") << Move([](ViewerWindow& w) {
        w.clickRow(1, 1);
        QTest::keyClicks(QApplication::focusWidget(), "u+4");
    }) << 3;
    QTest::newRow("typing a number") << Move([](ViewerWindow& w) {
        w.clickRow(1, 0);
        QTest::keyClicks(QApplication::focusWidget(), "5");
    }) << 4;
    QTest::newRow("a step of the No box") << Move([](ViewerWindow& w) {
        w.child<QWidget>("viewerNoBox")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    }) << 2;
    QTest::newRow("a number entered in the No box") << Move([](ViewerWindow& w) {
        w.child<QWidget>("viewerNoBox")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "40");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }) << 3;
}

void WindowViewerTest::everyMoveShowsTheCurrentRecordsPicture() {
    QFETCH(std::function<void(ViewerWindow&)>, move);
    QFETCH(int, row);
    ViewerWindow window;
    std::vector<Saved> five;
    for (int record = 1; record <= 5; ++record) {
        five.push_back(
            {record * 10, QStringLiteral("U+%1").arg(record), "name", testing::rgbPng(record, 2)});
    }
    window.load(saveRecords(window.workspace, "five.xml", five));
    window.clickRow(1);
    move(window);
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(window.form.session().viewerSet().currentRow(), row);
    QCOMPARE(window.grid()->currentIndex().row(), row);
    QCOMPARE(window.shown().size(), QSize(row + 1, 2));
    QCOMPARE(window.child<BoundedSpinBox>("viewerNoBox")->value(), (row + 1) * 10);
}

void WindowViewerTest::drawsATransparencyTableAsGiven() {
    ViewerWindow window;
    const testing::PalettePicture palette = testing::palettePng(30, 20);
    window.load(saveRecords(window.workspace, "p.cds", {{1, "c", "n", palette.png}}));
    const QImage image = window.shown();
    QCOMPARE(image.size(), QSize(30, 20));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);    // background
    QCOMPARE(qAlpha(image.pixel(2, 2)), 255);  // the same colour, opaque in the table
    QCOMPARE(qAlpha(image.pixel(5, 5)), 255);
    QCOMPARE(qRed(image.pixel(5, 5)), 255);
    // The background shows the window behind; the picture keeps its own size.
    auto* box = window.child<PictureBox>("viewerPicture");
    const QImage drawn = box->grab().toImage();
    QCOMPARE(drawn.pixel(5, 5), qRgb(255, 0, 0));
    QCOMPARE(drawn.pixel(0, 0), box->palette().color(QPalette::Window).rgb());
    QCOMPARE(drawn.pixel(2, 2), qRgb(250, 250, 250));
}

// A picture with an alpha channel of its own is drawn with it, as the row preview draws it; one
// without any has its top-left colour left out. (Which kinds carry transparency of their own is
// the picture layer's table.)
void WindowViewerTest::leavesOutTheKeyColourOnlyWithoutTransparency() {
    ViewerWindow window;
    window.load(saveRecords(window.workspace, "alpha.xml",
                            {{1, "U+1F600", "alpha", testing::rgbaPng(8, 8)},
                             {2, "U+1F603", "opaque", testing::rgbPng(9, 9)}}));
    const QImage alpha = window.shown();
    QCOMPARE(qAlpha(alpha.pixel(0, 0)), 0);  // the fixture's alpha grows with x
    QCOMPARE(qAlpha(alpha.pixel(1, 0)), 60);
    window.clickRow(1);
    const QImage keyed = window.shown();
    QCOMPARE(qAlpha(keyed.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(keyed.pixel(1, 0)), 255);
    QVERIFY(window.errors.take().isEmpty());
}

// A record whose picture cannot be shown marks the box with the reason; no box comes up, so
// that walking the records is never held up.
void WindowViewerTest::marksPicturesItCannotShow() {
    ViewerWindow window;
    window.load(saveRecords(window.workspace, "bad.xml",
                            {{1, "ok", "", testing::rgbPng(9, 9)},
                             {2, "text", "", QByteArray("not a picture")},
                             {3, "null", "", QByteArray()}}));
    auto* box = window.child<PictureBox>("viewerPicture");
    QCOMPARE(window.shown().size(), QSize(9, 9));
    QVERIFY(!box->showsProblem());
    window.clickRow(1);
    window.settle();
    QVERIFY(box->showsProblem());
    QVERIFY(box->toolTip().contains(invalidHeader.chopped(1).toHtmlEscaped()));
    QCOMPARE(window.gridText(1, 3), QStringLiteral("not a picture"));
    window.clickRow(2);
    QVERIFY(box->showsProblem());
    QVERIFY(box->toolTip().contains(u"This record has no picture"));
    QCOMPARE(window.gridText(2, 3), QString());
    QVERIFY(window.errors.take().isEmpty());
}

// Before anything is loaded, the empty row has no picture, and a cancelled load is no error.
void WindowViewerTest::beforeAnythingIsLoaded() {
    ViewerWindow window;
    window.clickRow(0);
    window.dialogs.answers.push_back(QString());
    window.click("loadButton");
    QVERIFY(window.errors.take().isEmpty());
    QVERIFY(!window.form.session().viewerSet().isActive());
    QVERIFY(!window.child<PictureBox>("viewerPicture")->showsProblem());
}

void WindowViewerTest::failedLoadKeepsTheLoadedSet_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");  // after "is not a data-packet file: ", if it is one
    QTest::newRow("damaged") << QByteArray("<datapacket format=\"zephrane\"") << QString();
    QTest::newRow("empty") << QByteArray() << "it is empty";
    QTest::newRow("a chart") << QByteArray("\xE2\x84\x96;Code;Appl\n1;U+1F600;x.png\n")
                             << "it begins with neither form's mark";
    QTest::newRow("a picture") << testing::rgbPng() << "it begins with neither form's mark";
}

// A load that fails says why and keeps what was loaded before, its picture included.
void WindowViewerTest::failedLoadKeepsTheLoadedSet() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    ViewerWindow window;
    window.load(window.loadThree());
    window.clickRow(1);
    const QString path = window.workspace.write("bad.file", bytes);
    window.load(path);
    const QStringList errors = window.errors.take();
    QCOMPARE(errors.size(), 1);
    if (!reason.isEmpty()) {
        QCOMPARE(
            errors.first(),
            QStringLiteral("The file \"%1\" is not a data-packet file: %2.").arg(path, reason));
    }
    QVERIFY(window.form.session().viewerSet().isActive());
    QCOMPARE(window.grid()->model()->rowCount(), 3);
    QCOMPARE(window.form.session().viewerSet().currentRow(), 1);
    QCOMPARE(window.child<QLineEdit>("viewerCodeEdit")->text(), QStringLiteral("U+1F603"));
    QCOMPARE(window.shown().size(), QSize(6, 5));
}

void WindowViewerTest::showsLongNamesWhole() {
    ViewerWindow window;
    const QString name(40, u'w');
    window.load(saveRecords(window.workspace, "long.xml", {{1, "c", name, {}}}));
    QCOMPARE(window.child<QLineEdit>("viewerNameEdit")->text(), name);
    QCOMPARE(window.gridText(0, 2), name);
}

// A file may declare texts of a megabyte: the grid and its tool tips show their beginning, the
// edits hold them whole.
void WindowViewerTest::showsMegabyteTextsCutInTheGrid() {
    ViewerWindow window;
    std::vector<FieldDef> fields = emojiFields();
    fields[codeField].width = fields[nameField].width = 1 << 20;
    RecordSet set(QStringLiteral("Wide"), fields);
    set.create();
    const QString name(1 << 20, u'w');
    set.insert();
    set.setFieldText(codeField, QStringLiteral("c"));
    set.setFieldText(nameField, name);
    set.post();
    saveToFile(set, window.workspace.path("wide.cds"));
    window.load(window.workspace.path("wide.cds"));
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(window.gridText(0, 2), QString(300, u'w') + u'\u2026');
    // The edit shows a window of the value's beginning; edited at both ends and past the
    // window's end, it holds the value whole for the link to write.
    auto* edit = window.child<QLineEdit>("viewerNameEdit");
    QCOMPARE(edit->text(), name.first(BoundEdit::windowChars));
    window.clickRow(0, 2);
    QCOMPARE(edit->text().size(), BoundEdit::windowChars);
    edit->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QCOMPARE(edit->cursorPosition(), edit->text().size());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::keyClicks(QApplication::focusWidget(), "e");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QTest::keyClicks(QApplication::focusWidget(), "s");
    for (qsizetype step = 0; step <= BoundEdit::windowChars; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClicks(QApplication::focusWidget(), "m");
    const QString edited = u's' + QString(BoundEdit::windowChars + 1, u'w') + u'm' +
                           QString(name.size() - BoundEdit::windowChars - 3, u'w') + u'e';
    QCOMPARE(window.child<BoundEdit>("viewerNameLink")->text(), edited);
    // Esc shows the value as it was.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(edit->text(), name.first(BoundEdit::windowChars));
}

void WindowViewerTest::numberBoxFollowsTheRecord() {
    ViewerWindow window;
    window.load(saveRecords(window.workspace, "n.cds",
                            {{7, "a", "", {}}, {-3, "b", "", {}}, {123456, "c", "", {}}}));
    auto* number = window.child<BoundedSpinBox>("viewerNoBox");
    QCOMPARE(number->value(), 7);
    window.clickRow(1);
    QCOMPARE(number->value(), -3);
    window.clickRow(2);
    QCOMPARE(number->value(), 123456);
    // A number that no record has moves nothing and says so.
    number->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "8");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(window.errors.take(), QStringList{"No loaded record has the number 8."});
    QCOMPARE(window.form.session().viewerSet().currentRow(), 2);
    QCOMPARE(number->value(), 123456);
    QCOMPARE(window.form.session().viewerSet().fieldValue(noField).integer(), 123456);
}

// The picture's text box says what the picture is; typing there changes nothing.
void WindowViewerTest::pictureInfoCannotBeEdited() {
    ViewerWindow window;
    window.load(window.loadThree());
    auto* info = window.child<QPlainTextEdit>("viewerPictureInfo");
    info->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "x");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    window.child<QLineEdit>("viewerCodeEdit")->setFocus();
    window.clickRow(2);
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(window.form.session().viewerSet().state(), RecordSetState::Browse);
    QCOMPARE(window.form.session().viewerSet().currentRow(), 2);
    QCOMPARE(info->toPlainText(), QStringLiteral("PNG\n7 \u00D7 7"));
}

void WindowViewerTest::reloadingShowsTheFirstRecordsPicture() {
    ViewerWindow window;
    window.load(window.loadThree());
    window.clickRow(2);
    QCOMPARE(window.shown().size(), QSize(7, 7));
    window.load(window.workspace.path("three.xml"));  // loaded again: the first record is current
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(window.grid()->currentIndex().row(), 0);
    QCOMPARE(window.shown().size(), QSize(5, 5));
}

// A six-digit number further down the set, and the largest picture's size, are shown whole at
// every density.
void WindowViewerTest::numbersAndPictureSizesShowWhole() {
    ViewerWindow window;
    window.load(saveRecords(window.workspace, QStringLiteral("long.xml"),
                            {{1, "U+1F600", "first", testing::rgbPng(4096, 4096)},
                             {2, "U+1F601", "second", testing::rgbPng()},
                             {3, "U+1F602", "third", testing::rgbPng()},
                             {4, "U+1F603", "fourth", testing::rgbPng()},
                             {5, "U+1F604", "fifth", testing::rgbPng()},
                             {140'123, "U+1F605", "far down", testing::rgbPng()}}));
    auto* info = window.child<QPlainTextEdit>("viewerPictureInfo");
    for (qreal dpi : {96.0, 120.0, 144.0}) {
        window.form.scaler().apply(dpi);
        QApplication::processEvents();
        QCOMPARE(info->toPlainText(), QStringLiteral("PNG\n4096 \u00D7 4096"));
        QVERIFY2(info->fontMetrics().horizontalAdvance(QStringLiteral("4096 \u00D7 4096")) + 2 <=
                         info->viewport()->width() &&
                     2 * info->fontMetrics().lineSpacing() + 2 <= info->viewport()->height(),
                 qPrintable(QString::number(dpi)));
        QVERIFY2(window.grid()->fontMetrics().horizontalAdvance(QStringLiteral("140123")) <
                     window.grid()->columnWidth(0),
                 qPrintable(QString::number(dpi)));
    }
}

QTEST_MAIN(WindowViewerTest)
#include "tst_window_viewer.moc"
