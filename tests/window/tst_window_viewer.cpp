// The test section on the real window: loading a saved file, the viewer grid and edits, and a
// record's picture with its top-left colour left out.

#include "core/emoji_fields.h"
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

using namespace zephrane;
using testing::WindowFixture;

namespace {

struct Saved {
    int no;
    QString code;
    QString name;
    QByteArray picture;
};

QString saveRecords(const testing::Workspace& workspace, const QString& name,
                    const std::vector<Saved>& records) {
    RecordSet set = makeExportSet();
    set.create();
    for (const Saved& saved : records) {
        set.insert();
        set.setFieldInteger(noField, saved.no);
        set.setFieldText(codeField, saved.code);
        set.setFieldText(nameField, saved.name);
        if (!saved.picture.isNull()) set.setFieldBytes(imageField, saved.picture);
        set.post();
    }
    const QString path = workspace.path(name);
    saveToFile(set, path);
    return path;
}

struct ViewerWindow : WindowFixture {
    QTableView* grid() const { return child<QTableView>("viewerGrid"); }
    QString gridText(int row, int column) const {
        return grid()->model()->index(row, column).data().toString();
    }
    QImage shown() const { return child<PictureBox>("viewerPicture")->image(); }
    void load(const QString& path) { clickChoosing("loadButton", path); }
    void clickRow(int row) {
        const QRect rect = grid()->visualRect(grid()->model()->index(row, 1));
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
    void arrowKeysShowThePictureOfTheRecordLeft();
    void drawsATransparencyTableAsGiven();
    void drawsAlphaPicturesWithTheirOwnTransparency_data();
    void drawsAlphaPicturesWithTheirOwnTransparency();
    void refusesPicturesItCannotShow();
    void beforeAnythingIsLoaded();
    void failedLoadKeepsTheLoadedSet();
    void showsLongNamesWhole();
    void numberBoxFollowsTheRecord();
    void pictureMemoCannotBeEdited();
    void anotherMoveOfTheRecordReportsAClick();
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
    for (int row = 0; row < 3; ++row)
        QCOMPARE(window.gridText(row, 3), QStringLiteral("(blob)"));
    QCOMPARE(window.child<QLineEdit>("viewerCodeEdit")->text(), QStringLiteral("U+1F600"));
    QCOMPARE(window.child<QLineEdit>("viewerNameEdit")->text(), QStringLiteral("grinning face"));
    QCOMPARE(window.child<QPlainTextEdit>("viewerPictureInfo")->toPlainText(),
             QStringLiteral("(OBJECT)"));
    QCOMPARE(window.grid()->columnWidth(2), 64);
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

void WindowViewerTest::arrowKeysShowThePictureOfTheRecordLeft() {
    ViewerWindow window;
    window.load(window.loadThree());
    window.grid()->setFocus();
    QTest::keyClick(window.grid(), Qt::Key_Down);
    QCOMPARE(window.shown().size(), QSize(5, 5));  // record 1's, the one it left
    QCOMPARE(window.child<QLineEdit>("viewerNameEdit")->text(), QStringLiteral("second"));
    QCOMPARE(window.grid()->currentIndex().row(), 1);
    QTest::keyClick(window.grid(), Qt::Key_End);
    QCOMPARE(window.shown().size(), QSize(6, 5));
    QCOMPARE(window.child<QLineEdit>("viewerNameEdit")->text(), QStringLiteral("fourth"));
}

void WindowViewerTest::drawsATransparencyTableAsGiven() {
    ViewerWindow window;
    const testing::PalettePicture palette = testing::palettePng(80, 70);
    window.load(saveRecords(window.workspace, "p.cds", {{1, "c", "n", palette.png}}));
    window.clickRow(0);
    const QImage image = window.shown();
    QCOMPARE(image.size(), QSize(80, 70));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);    // background
    QCOMPARE(qAlpha(image.pixel(2, 2)), 255);  // the same colour, opaque in the table
    QCOMPARE(qAlpha(image.pixel(5, 5)), 255);
    QCOMPARE(qRed(image.pixel(5, 5)), 255);
    // Drawn from the top-left corner and cut to the 69 x 65 box.
    auto* box = window.child<PictureBox>("viewerPicture");
    QCOMPARE(box->size(), QSize(window.form.scaler().scaled(69), window.form.scaler().scaled(65)));
    const QImage drawn = box->grab().toImage();
    QCOMPARE(drawn.pixel(5, 5), qRgb(255, 0, 0));
    QCOMPARE(drawn.pixel(0, 0), box->palette().color(QPalette::Window).rgb());
}

void WindowViewerTest::drawsAlphaPicturesWithTheirOwnTransparency_data() {
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<int>("firstAlpha");
    QTest::addColumn<int>("secondAlpha");
    // The RGBA fixture's alpha grows with x; the grey one is 200 throughout.
    QTest::newRow("RGBA") << testing::rgbaPng(8, 8) << 0 << 60;
    QTest::newRow("grey and alpha") << testing::greyAlphaPng(8, 8) << 200 << 200;
}

// Real emoji pictures carry an alpha channel: they are drawn with it, as the row preview draws
// them, and no error box comes up.
void WindowViewerTest::drawsAlphaPicturesWithTheirOwnTransparency() {
    QFETCH(QByteArray, png);
    QFETCH(int, firstAlpha);
    QFETCH(int, secondAlpha);
    ViewerWindow window;
    window.load(saveRecords(
        window.workspace, "alpha.xml",
        {{1, "U+1F600", "grinning face", testing::rgbPng(9, 9)}, {2, "U+1F603", "alpha", png}}));
    window.clickRow(1);
    QVERIFY(window.errors.take().isEmpty());
    const QImage shown = window.shown();
    QCOMPARE(shown.size(), QSize(8, 8));
    QCOMPARE(qAlpha(shown.pixel(0, 0)), firstAlpha);
    QCOMPARE(qAlpha(shown.pixel(1, 0)), secondAlpha);
    QTest::keyClick(window.grid(), Qt::Key_Up);  // shows the record it leaves, again
    QVERIFY(window.errors.take().isEmpty());
}

void WindowViewerTest::refusesPicturesItCannotShow() {
    ViewerWindow window;
    window.load(saveRecords(window.workspace, "bad.xml",
                            {{1, "ok", "", testing::rgbPng(9, 9)},
                             {2, "text", "", QByteArray("not a picture")},
                             {3, "null", "", QByteArray()}}));
    window.clickRow(0);
    QCOMPARE(window.shown().size(), QSize(9, 9));
    window.clickRow(1);
    window.clickRow(2);
    QCOMPARE(window.errors.take(), (QStringList{invalidHeader, invalidHeader}));
    QCOMPARE(window.shown().size(), QSize(9, 9));  // unchanged
}

// Before anything is loaded, the empty row has no picture, and a cancelled load is no error.
void WindowViewerTest::beforeAnythingIsLoaded() {
    ViewerWindow window;
    window.clickRow(0);
    QCOMPARE(window.errors.take(), QStringList{invalidHeader});
    window.dialogs.answers.push_back(QString());
    window.click("loadButton");
    QVERIFY(window.errors.take().isEmpty());
    QVERIFY(!window.form.viewerSet.isActive());
}

// A load that fails says why and keeps what was loaded before.
void WindowViewerTest::failedLoadKeepsTheLoadedSet() {
    ViewerWindow window;
    window.load(window.loadThree());
    window.clickRow(1);
    window.load(window.workspace.write("broken.xml", "<datapacket format=\"zephrane\""));
    window.load(window.workspace.write("empty.xml", ""));
    QCOMPARE(window.errors.take().size(), 2);
    QVERIFY(window.form.viewerSet.isActive());
    QCOMPARE(window.grid()->model()->rowCount(), 3);
    QCOMPARE(window.form.viewerSet.currentRow(), 1);
    QCOMPARE(window.child<QLineEdit>("viewerCodeEdit")->text(), QStringLiteral("U+1F603"));
}

void WindowViewerTest::showsLongNamesWhole() {
    ViewerWindow window;
    const QString name(40, u'w');
    window.load(saveRecords(window.workspace, "long.xml", {{1, "c", name, {}}}));
    QCOMPARE(window.child<QLineEdit>("viewerNameEdit")->text(), name);
    QCOMPARE(window.gridText(0, 2), name);
}

void WindowViewerTest::numberBoxFollowsTheRecord() {
    ViewerWindow window;
    window.load(saveRecords(window.workspace, "n.cds",
                            {{7, "a", "", {}}, {-3, "b", "", {}}, {123456, "c", "", {}}}));
    auto* number = window.child<BoundedSpinBox>("viewerNoBox");
    QCOMPARE(number->value(), 7);
    window.clickRow(1);
    window.errors.take();
    QCOMPARE(number->value(), -3);
    window.clickRow(2);
    window.errors.take();
    QCOMPARE(number->value(), 123456);
    // Spinning it by hand changes no record.
    QTest::keyClick(number, Qt::Key_Up);
    QCOMPARE(window.form.viewerSet.fieldValue(noField).integer(), 123456);
}

void WindowViewerTest::pictureMemoCannotBeEdited() {
    ViewerWindow window;
    window.load(window.loadThree());
    auto* memo = window.child<QPlainTextEdit>("viewerPictureInfo");
    memo->setFocus();
    QTest::keyClicks(memo, "x");
    QCOMPARE(window.form.viewerSet.state(), RecordSetState::Edit);
    window.child<QLineEdit>("viewerCodeEdit")->setFocus();
    QCOMPARE(window.errors.take(),
             QStringList{"The field 'Image' holds a picture, which cannot be typed."});
    QTRY_COMPARE(window.form.focusWidget(), memo);
    window.clickRow(2);  // the move fails the same way
    QCOMPARE(window.errors.take().size(), 1);
    QCOMPARE(window.form.viewerSet.currentRow(), 0);
    QTest::keyClick(memo, Qt::Key_Escape);
    QCOMPARE(memo->toPlainText(), QStringLiteral("(OBJECT)"));
    window.clickRow(2);
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(window.form.viewerSet.currentRow(), 2);
    QCOMPARE(window.form.viewerSet.state(), RecordSetState::Browse);
}

void WindowViewerTest::anotherMoveOfTheRecordReportsAClick() {
    ViewerWindow window;
    window.load(window.loadThree());
    window.clickRow(2);
    QCOMPARE(window.shown().size(), QSize(7, 7));
    window.load(window.workspace.path("three.xml"));  // loaded again: the first record is current
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(window.grid()->currentIndex().row(), 0);
    QCOMPARE(window.shown().size(), QSize(5, 5));
}

QTEST_MAIN(WindowViewerTest)
#include "tst_window_viewer.moc"
