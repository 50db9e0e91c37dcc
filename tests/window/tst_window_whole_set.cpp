// A whole set in the window: the viewer grid's thumbnails for the rows in view, the find box
// narrowing the rows by name and by code however the code is spelt, its keys walking them, the
// Export section's size box, and Save sheet writing the sheet and its index together or not at
// all.

#include "core/emoji_fields.h"
#include "gui/picture_box.h"
#include "gui/record_grid_view.h"
#include "gui/sheet_options_dialog.h"
#include "gui/thumbnail_loader.h"
#include "pictures/picture_formats.h"
#include "png_fixtures.h"
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolTip>

using namespace zephrane;
using testing::SavedRecord;
using testing::WindowFixture;

namespace {

const QString invalidHeader = QStringLiteral(
    "The file being read is not a valid \"Portable Network Graphics\" image because it contains "
    "an invalid header. This file may be corrupted, try obtaining it again");

// Five records for finding: a fox and a butterfly whose codes share their beginning, a face, a
// heart spelt with U+FE0F and a sequence, each with a picture of its own width.
std::vector<SavedRecord> fiveEmoji() {
    return {{1, "U+1F98A", "fox", testing::rgbPng(1, 4)},
            {2, "U+1F600", "grinning face", testing::rgbPng(2, 4)},
            {3, "U+2764 U+FE0F", "red heart", testing::rgbPng(3, 4)},
            {4, "U+1F468 U+200D U+1F469", "man and woman", testing::rgbPng(4, 4)},
            {5, "U+1F98B", "butterfly", testing::rgbPng(5, 4)}};
}

struct SetWindow : WindowFixture {
    RecordGridView* grid() const { return child<RecordGridView>("viewerGrid"); }
    QLineEdit* findBox() const { return child<QLineEdit>("findBox"); }
    QString log() const { return child<QPlainTextEdit>("generatorLog")->toPlainText(); }
    void load(const std::vector<SavedRecord>& records) {
        clickChoosing("loadButton", saveRecords(workspace, QStringLiteral("set.cds"), records));
    }
    // The numbers of the records the grid shows, top to bottom.
    QList<int> shownNumbers() const {
        QList<int> numbers;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            numbers.append(grid()->model()->index(row, noField).data().toInt());
        return numbers;
    }
    int currentNumber() const { return form.session().viewerSet().fieldValue(noField).integer(); }
    // Types a text into the find box as a user does: keys, or a paste for what is no key.
    void find(const QString& text, bool paste = false) {
        findBox()->setFocus();
        findBox()->clear();
        if (paste) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(QApplication::focusWidget(), text);
        }
        settle();
    }
    // A file dropped on the window, as the window receives it.
    void drop(const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &dropped);
    }
    // The grid drawn as the screen shows it, once the thumbnails of the rows in view are made.
    QImage drawnGrid() {
        grid()->viewport()->repaint();
        settle();
        return grid()->viewport()->grab().toImage();
    }
};

// Answers the sheet's options dialog when it comes up: the cell size typed over the one
// proposed, the rest as proposed.
void answerSheetOptions(int cell) {
    QTimer::singleShot(0, [cell] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<SheetOptionsDialog*>(widget);
            if (!dialog || !dialog->isVisible()) continue;
            QTest::keyClicks(dialog->focusWidget(), QString::number(cell));
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            return;
        }
        answerSheetOptions(cell);
    });
}

int pixelsOf(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& wanted) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += wanted(image.pixel(x, y));
    }
    return count;
}

}  // namespace

class WindowWholeSetTest : public QObject {
    Q_OBJECT

  private slots:
    void thumbnailsAreDrawnForTheRowsInView();
    void findKeepsTheRowsThatHoldATextOrACode_data();
    void findKeepsTheRowsThatHoldATextOrACode();
    void keysWalkTheRowsFoundAndEscClears();
    void sizeBoxGivesTheSizeGenerateMakes_data();
    void sizeBoxGivesTheSizeGenerateMakes();
    void saveSheetWritesTheSheetAndItsIndexOrNothing_data();
    void saveSheetWritesTheSheetAndItsIndexOrNothing();
};

// Sixty records: the rows in view get thumbnails, red in a transparent border as their pictures
// are, the rows below none until they come into view; a broken picture is crossed, with its
// reason as the tip, and a record without a picture has no thumbnail.
void WindowWholeSetTest::thumbnailsAreDrawnForTheRowsInView() {
    SetWindow window;
    std::vector<SavedRecord> records = {{1, "U+1F600", "broken", QByteArray("not a picture")},
                                        {2, "U+1F601", "none", QByteArray()}};
    for (int no = 3; no <= 60; ++no)
        records.push_back({no, "U+1F602", "red", testing::palettePng(60, 60).png});
    window.load(records);
    RecordGridView* grid = window.grid();
    QVERIFY(grid->rowHeight(0) >= 2 * grid->fontMetrics().height());
    const QImage drawn = window.drawnGrid();
    const int lastInView = grid->rowAt(grid->viewport()->height() - 1);
    QVERIFY2(lastInView >= 3 && lastInView < 40, qPrintable(QString::number(lastInView)));
    ThumbnailLoader& thumbnails = grid->thumbnails();
    QVERIFY(!thumbnails.find(1));
    QVERIFY(!thumbnails.find(59));
    for (int row = 2; row <= lastInView; ++row) {
        const BoxPicture* thumbnail = thumbnails.find(row);
        QVERIFY(thumbnail && thumbnail->problem.isEmpty());
        // Fitted to the row's height, less a pixel above and below.
        QCOMPARE(thumbnail->image.height(), grid->rowHeight(0) - 2);
    }
    const QRect cell = grid->visualRect(grid->model()->index(3, imageField));
    const auto red = [](QRgb pixel) { return pixel == qRgb(255, 0, 0); };
    const int side = grid->rowHeight(0) - 2;
    QVERIFY(pixelsOf(drawn, cell, red) >= side * side / 2);
    // The border's transparency shows the cell behind: its top-left pixel, and the column's.
    const QRgb background = drawn.pixel(cell.right() - 1, cell.top() + 1);
    QCOMPARE(drawn.pixel(cell.left() + 2, cell.top() + 2), background);

    const BoxPicture* broken = thumbnails.find(0);
    QVERIFY(broken && broken->problem.contains(invalidHeader));
    const QRect brokenCell = grid->visualRect(grid->model()->index(0, imageField));
    const auto crossRed = [](QRgb pixel) {
        return qRed(pixel) > 150 && qGreen(pixel) < 110 && qBlue(pixel) < 110;
    };
    QVERIFY(pixelsOf(drawn, brokenCell, crossRed) >= side);
    QHelpEvent help(QEvent::ToolTip, brokenCell.center(),
                    grid->viewport()->mapToGlobal(brokenCell.center()));
    QApplication::sendEvent(grid->viewport(), &help);
    QVERIFY(QToolTip::text().contains(invalidHeader.toHtmlEscaped()));
    QToolTip::hideText();

    // End brings the last rows into view, which then get theirs.
    grid->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    window.drawnGrid();
    QVERIFY(thumbnails.find(59));
    QVERIFY(window.errors.take().isEmpty());
}

void WindowWholeSetTest::findKeepsTheRowsThatHoldATextOrACode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QList<int>>("found");
    QTest::newRow("a name") << "fox" << false << QList<int>{1};
    QTest::newRow("a name in capitals") << "FOX" << false << QList<int>{1};
    QTest::newRow("part of a name") << "face" << false << QList<int>{2};
    QTest::newRow("a code in lower case") << "1f98a" << false << QList<int>{1};
    QTest::newRow("a code as written") << "U+1F98A" << false << QList<int>{1};
    QTest::newRow("the emoji") << "\U0001F98A" << true << QList<int>{1};
    QTest::newRow("the emoji with U+FE0F") << "\u2764\uFE0F" << true << QList<int>{3};
    QTest::newRow("the emoji without U+FE0F") << "\u2764" << true << QList<int>{3};
    QTest::newRow("a code point of a sequence") << "1F469" << false << QList<int>{4};
    QTest::newRow("the start of two codes") << "u+1f98" << false << QList<int>{1, 5};
    QTest::newRow("nothing") << "unicorn" << false << QList<int>{};
}

// The grid keeps the rows found, in the set's order; the count says how many of how many; the
// edits and the picture follow the first row found. The set stays as it was.
void WindowWholeSetTest::findKeepsTheRowsThatHoldATextOrACode() {
    QFETCH(QString, text);
    QFETCH(bool, paste);
    QFETCH(QList<int>, found);
    SetWindow window;
    window.load(fiveEmoji());
    window.find(text, paste);
    QCOMPARE(window.findBox()->text(), text);
    QCOMPARE(window.shownNumbers(), found);
    QCOMPARE(window.child<QLabel>("findCount")->text(),
             QStringLiteral("%1 of 5 records").arg(found.size()));
    QCOMPARE(window.form.session().viewerSet().rowCount(), 5);
    if (!found.isEmpty()) {
        QCOMPARE(window.currentNumber(), found.first());
        QCOMPARE(window.child<QLineEdit>("viewerCodeEdit")->text(),
                 fiveEmoji()[size_t(found.first() - 1)].code);
        QCOMPARE(window.child<PictureBox>("viewerPicture")->image().width(), found.first());
        QCOMPARE(window.grid()->currentIndex().row(), 0);
    }
    QVERIFY(window.errors.take().isEmpty());
}

// Return and Down go to the next row found, Shift+Return and Up back, the focus staying in the
// box; Esc clears the box, and every row shows again with the record chosen still current.
void WindowWholeSetTest::keysWalkTheRowsFoundAndEscClears() {
    SetWindow window;
    window.load({{1, "U+1F600", "grinning face", testing::rgbPng(1, 2)},
                 {2, "U+1F98A", "fox", testing::rgbPng(2, 2)},
                 {3, "U+1F603", "smiling face", testing::rgbPng(3, 2)},
                 {4, "U+1F98B", "butterfly", testing::rgbPng(4, 2)},
                 {5, "U+1F604", "beaming face", testing::rgbPng(5, 2)}});
    window.find(QStringLiteral("face"));
    QCOMPARE(window.shownNumbers(), (QList<int>{1, 3, 5}));
    const std::vector<std::pair<std::pair<Qt::Key, Qt::KeyboardModifiers>, int>> walk = {
        {{Qt::Key_Return, Qt::NoModifier}, 3},
        {{Qt::Key_Down, Qt::NoModifier}, 5},
        {{Qt::Key_Enter, Qt::NoModifier}, 5},
        {{Qt::Key_Up, Qt::NoModifier}, 3},
        {{Qt::Key_Return, Qt::ShiftModifier}, 1}};
    for (const auto& [key, number] : walk) {
        QTest::keyClick(QApplication::focusWidget(), key.first, key.second);
        window.settle();
        QCOMPARE(QApplication::focusWidget(), window.findBox());
        QCOMPARE(window.currentNumber(), number);
        QCOMPARE(window.child<QLineEdit>("viewerNameEdit")->text(),
                 window.grid()->currentIndex().siblingAtColumn(nameField).data().toString());
        QCOMPARE(window.child<PictureBox>("viewerPicture")->image().width(), number);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    window.settle();
    QCOMPARE(window.findBox()->text(), QString());
    QCOMPARE(window.shownNumbers(), (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(window.child<QLabel>("findCount")->text(), QStringLiteral("5 records"));
    QCOMPARE(window.currentNumber(), 3);
    QCOMPARE(window.grid()->currentIndex().row(), 2);
    QVERIFY(window.errors.take().isEmpty());
}

void WindowWholeSetTest::sizeBoxGivesTheSizeGenerateMakes_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("scaleUp");
    QTest::addColumn<QSize>("made");  // of a 64 x 48 picture and a 20 x 10 one; none: refused
    QTest::addColumn<QSize>("smallMade");
    QTest::newRow("empty") << "" << false << QSize(64, 48) << QSize(20, 10);
    QTest::newRow("32") << "32" << false << QSize(32, 24) << QSize(20, 10);
    QTest::newRow("40, scaled up") << "40" << true << QSize(40, 30) << QSize(40, 20);
    QTest::newRow("64, not scaled up") << " 64 " << false << QSize(64, 48) << QSize(20, 10);
    QTest::newRow("0") << "0" << false << QSize() << QSize();
    QTest::newRow("over 4096") << "4097" << true << QSize() << QSize();
    QTest::newRow("not a number") << "3x" << false << QSize() << QSize();
    QTest::newRow("negative") << "-8" << false << QSize() << QSize();
}

// The size typed is the session's: Generate makes every picture at it, or, for a size that is
// none, is disabled with the reason as its tip and refuses, changing nothing.
void WindowWholeSetTest::sizeBoxGivesTheSizeGenerateMakes() {
    QFETCH(QString, size);
    QFETCH(bool, scaleUp);
    QFETCH(QSize, made);
    QFETCH(QSize, smallMade);
    SetWindow window;
    window.workspace.write("pics/large.png", testing::rgbaPng(64, 48));
    window.workspace.write("pics/small.png", testing::rgbaPng(20, 10));
    window.openChart("h\n1;U+1F600;large.png;;;;;;;a\n2;U+1F601;small.png;;;;;;;b\nend\n");
    window.clickChoosing("pictureFolderButton", window.workspace.path("pics/large.png"));
    window.child<QComboBox>("vendorBox")->setCurrentIndex(0);
    auto* box = window.child<QLineEdit>("sizeBox");
    box->setFocus();
    QTest::keyClicks(box, size);
    if (scaleUp) QTest::mouseClick(window.child<QWidget>("scaleUpBox"), Qt::LeftButton);
    auto* generate = window.child<QPushButton>("generateButton");
    if (!made.isValid()) {
        QVERIFY(!generate->isEnabled());
        const QString reason = QStringLiteral("is no picture size");
        QVERIFY(box->toolTip().contains(reason));
        QVERIFY(generate->toolTip().contains(reason));
        QVERIFY(!window.form.session().pictureSize());
        // Nothing else reaches it either.
        QVERIFY(testing::failureOf([&] { window.form.generateRecordSet(); }).contains(reason));
        window.settle();
        QVERIFY(!window.form.session().exportSet().isActive());
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("16"));  // a size again
        QVERIFY(generate->isEnabled());
        QVERIFY(!generate->toolTip().contains(reason));
        return;
    }
    QVERIFY(generate->isEnabled());
    window.click("generateButton");
    QVERIFY(window.errors.take().isEmpty());
    const std::vector<Record>& records = window.form.session().exportSet().storedRecords();
    QCOMPARE(records.size(), size_t(2));
    QCOMPARE(pictureInfo(records[0][imageField].bytes())->size, made);
    QCOMPARE(pictureInfo(records[1][imageField].bytes())->size, smallMade);
    QVERIFY(window.form.session().exportOutdated().isEmpty());
    // Another size, and the set is no longer what Export would be asked for.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("17"));
    QCOMPARE(window.form.session().exportOutdated(),
             QStringLiteral("another picture size was chosen since"));
}

void WindowWholeSetTest::saveSheetWritesTheSheetAndItsIndexOrNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("written");
    QTest::newRow("drawn") << "drawn" << true;
    QTest::newRow("Esc in the find box, which holds text") << "Esc clearing the find box" << true;
    QTest::newRow("the index replaced") << "index replaced" << true;
    QTest::newRow("Cancel") << "Cancel" << false;
    QTest::newRow("Esc in the empty find box") << "Esc" << false;
    QTest::newRow("the index kept") << "index kept" << false;
}

// The sheet of the records loaded, at the cell size asked, and its index beside it are written
// together on the viewer's lane, which refuses a Load meanwhile. A Cancel, Esc where it stops
// work, or an index that may not be replaced leaves every file as it was.
void WindowWholeSetTest::saveSheetWritesTheSheetAndItsIndexOrNothing() {
    QFETCH(QString, how);
    QFETCH(bool, written);
    SetWindow window;
    window.load(fiveEmoji());
    const QString sheet = window.workspace.path("sheet.png");
    const QString index = window.workspace.path("sheet.json");
    const bool indexThere = how.startsWith(u"index");
    if (indexThere) window.workspace.write("sheet.json", "an older index");
    testing::QuestionBoxes questions;
    if (indexThere) questions.answers = {how == u"index kept" ? "Cancel" : "Replace"};
    if (how == u"Esc clearing the find box") window.find(QStringLiteral("o"));
    answerSheetOptions(16);
    window.dialogs.answers = {window.workspace.path("sheet")};  // the dialog adds ".png"
    QTest::mouseClick(window.child<QPushButton>("saveSheetButton"), Qt::LeftButton);
    if (how != u"index kept") {
        // The sheet is drawn; nothing is taken in until the window handles its events.
        window.awaitResultNotTakenIn();
        QVERIFY(!window.child<QPushButton>("loadButton")->isEnabled());
        if (how == u"Cancel") {
            QTest::mouseClick(window.child<QPushButton>("viewerCancelButton"), Qt::LeftButton);
        } else if (how.startsWith(u"Esc")) {
            // Back from the dialogs, as the window manager gives it back the keyboard.
            QApplication::setActiveWindow(&window.form);
            window.findBox()->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            window.drop(window.workspace.path("set.cds"));
            QCOMPARE(window.errors.take(),
                     QStringList{"Wait until \"Drawing the sheet\" has ended, or cancel it."});
        }
    }
    window.settle();
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(window.findBox()->text(), QString());
    QCOMPARE(QFileInfo::exists(sheet), written);
    if (!written) {
        QCOMPARE(QFileInfo::exists(index), indexThere);
        if (indexThere) QCOMPARE(testing::readFile(index), QByteArray("an older index"));
        if (!indexThere) QVERIFY(window.log().contains(u"Cancelled: Drawing the sheet"));
        return;
    }
    // Five cells of 16 pixels in three columns, a pixel of gap around each.
    const Picture drawn = decodePictureBytes(testing::readFile(sheet));
    QCOMPARE(QSize(drawn.width, drawn.height), QSize(54, 36));
    const QJsonObject read = QJsonDocument::fromJson(testing::readFile(index)).object();
    QCOMPARE(read.value("image").toString(), QStringLiteral("sheet.png"));
    QCOMPARE(read.value("cell").toInt(), 16);
    const QJsonArray entries = read.value("records").toArray();
    QCOMPARE(entries.size(), 5);
    QCOMPARE(entries[4].toObject().value("Name").toString(), QStringLiteral("butterfly"));
    QCOMPARE(entries[4].toObject().value("width").toInt(), 5);
    QVERIFY(window.log().contains(QStringLiteral(
        "Saved a sheet of 5 records in 3 \u00D7 2 cells of 16 pixels, 54 \u00D7 36 pixels, to ")));
    QCOMPARE(questions.asked.size(), indexThere ? 1 : 0);
}

QTEST_MAIN(WindowWholeSetTest)
#include "tst_window_whole_set.moc"
