// The source-table area on the real window: opening, reopening and splitting a chart, marking up
// picture names, choosing the picture folder and previewing rows.

#include "core/emoji_fields.h"
#include "gui/bounded_spin_box.h"
#include "gui/picture_box.h"
#include "png_fixtures.h"
#include "window_fixture.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <functional>

using namespace zephrane;
using testing::WindowFixture;

namespace {

// Answers the file dialog that `parent` is about to open as `answer` does, once it shows. A
// check in `answer` that fails closes the dialog, so that the test does not wait out its time.
void answerFileDialog(QWidget& parent, std::function<void(QFileDialog*)> answer) {
    QTimer::singleShot(0, [&parent, answer = std::move(answer)] {
        auto* dialog = parent.findChild<QFileDialog*>();
        QVERIFY(dialog);
        const auto closeOnFailure = qScopeGuard([dialog] {
            if (QTest::currentTestFailed()) dialog->reject();
        });
        QTRY_VERIFY(dialog->isActiveWindow());
        answer(dialog);
    });
}

QString cell(const WindowFixture& window, int column, int row) {
    auto* grid = window.child<QTableView>("sourceGrid");
    const QAbstractItemModel* model = grid->model();
    const bool captions = grid->horizontalHeader()->isVisible();
    if (row == 0 && captions) return model->headerData(column - 1, Qt::Horizontal).toString();
    const int modelRow = captions ? row - 1 : row;
    if (column == 0) return model->headerData(modelRow, Qt::Vertical).toString();
    return model->index(modelRow, column - 1).data().toString();
}

int gridRows(const WindowFixture& window) {
    auto* grid = window.child<QTableView>("sourceGrid");
    return grid->model()->rowCount() + (grid->horizontalHeader()->isVisible() ? 1 : 0);
}

QByteArray chartOf(int emojiLines) {
    QByteArray chart = "\xE2\x84\x96;Code;Appl;Goog;FB;Wind;Twtr;Joy;Sams;CLDR Short Name\r\n";
    for (int line = 1; line <= emojiLines; ++line)
        chart += QByteArray::number(line) + ";U+" + QByteArray::number(line) + ";;;;;;;;name " +
                 QByteArray::number(line) + "\r\n";
    return chart;
}

// What each preview box shows once every picture asked for is drawn.
QStringList shownBoxes(WindowFixture& window) {
    window.settle();
    QStringList shown;
    for (const char* name : {"applPicture", "googPicture", "fbPicture", "windPicture",
                             "twtrPicture", "joyPicture", "samsPicture"})
        shown.append(window.child<PictureBox>(name)->showsProblem()     ? "x"
                     : window.child<PictureBox>(name)->image().isNull() ? "-"
                                                                        : "picture");
    return shown;
}

// Clicks the middle of a source-grid cell, in grid coordinates.
void clickCell(WindowFixture& window, int column, int row) {
    auto* grid = window.child<QTableView>("sourceGrid");
    const QRect rect = grid->visualRect(grid->model()->index(row - 1, column - 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
}

}  // namespace

class WindowChartTest : public QObject {
    Q_OBJECT

  private slots:
    void opensAChart();
    void splitsUnderTheCaptions();
    void cancelledOpenChangesNothing();
    void failedOpenChangesNothing_data();
    void failedOpenChangesNothing();
    void aChartReadAsWindows1252IsSaidSo();
    void reopensTheSameFile();
    void smallFileLosesTheCaptionRowForGood();
    void openingClearsTheGridAndThePreview();
    void refusesAPipeAsAChart();
    void splitReadsWhatTheTextBoxHolds();
    void splitTakesTheTextOverTheGrid();
    void openDialogRemembersItsPath();
    void marksUpEmptyCells();
    void choosesThePictureFolder();
    void previewsARow();
    void previewMarksFailingPicturesAndGoesOn();
    void gridReportsClicksAndMoves();
    void previewFollowsTheSplit();
    void returnPressesTheFocusedButton();
    void roadAsksForTheSplitFirst();
    void reopenAsksBeforeDroppingEdits();
    void choosesAFolderOfVendorFolders();
    void folderOrFilesDialogChooses_data();
    void folderOrFilesDialogChooses();
    void newFolderDialogRefusesWhatIsThere_data();
    void newFolderDialogRefusesWhatIsThere();
    void previewFollowsTheFolderAndTheMarkup();
    void logShowsItsNewestLine();
    void takesALongPasteOffItsThread_data();
    void takesALongPasteOffItsThread();
};

void WindowChartTest::opensAChart() {
    WindowFixture window;
    const QString path = window.openChart(chartOf(3), false);
    QCOMPARE(window.child<QLabel>("chartPathLabel")->text(), path);
    QCOMPARE(window.child<QPlainTextEdit>("chartText")->document()->blockCount(), 4);
    auto* spin = window.child<BoundedSpinBox>("rowSpin");
    QCOMPARE(spin->upperBound(), 3);
    QCOMPARE(spin->lowerBound(), 1);
    QCOMPARE(spin->value(), 1);
    QCOMPARE(gridRows(window), 3);
}

void WindowChartTest::splitsUnderTheCaptions() {
    WindowFixture window;
    window.openChart(chartOf(3));
    QCOMPARE(cell(window, 0, 0), QStringLiteral("\u2116"));
    QCOMPARE(cell(window, 9, 0), QStringLiteral("CLDR Short Name"));
    QCOMPARE(cell(window, 1, 1), QStringLiteral("U+1"));
    QCOMPARE(cell(window, 9, 2), QStringLiteral("name 2"));
    QCOMPARE(cell(window, 2, 2), QString());
    QCOMPARE(window.form.findChild<QTableView*>("sourceGrid")->model()->rowCount(), 2);
    QVERIFY(window.errors.take().isEmpty());
}

void WindowChartTest::cancelledOpenChangesNothing() {
    WindowFixture window;
    window.dialogs.answers.push_back(QString());
    window.click("openChartButton");
    QCOMPARE(window.child<QLabel>("chartPathLabel")->text(), QStringLiteral("No CSV file loaded"));
    QCOMPARE(window.child<QPlainTextEdit>("chartText")->toPlainText(), QString());
    QVERIFY(window.errors.take().isEmpty());
}

void WindowChartTest::failedOpenChangesNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("reopen");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray() << false
                             << "Cannot open file \"%1\". No such file or directory.";
    QTest::newRow("marked UTF-8, invalid")
        << QByteArray("\xEF\xBB\xBFh\r\n1;\xFF\r\n") << false
        << "The text begins with the UTF-8 byte-order mark but is not valid UTF-8.";
    QTest::newRow("a NUL") << QByteArray("h\n1;a\0b\n", 9) << false
                           << "The chart holds a NUL character in line 2: a chart is plain text.";
    QTest::newRow("reopened when gone")
        << QByteArray() << true << "Cannot open file \"%1\". No such file or directory.";
}

// A chart that cannot be read leaves the text, its path and the grid as they were: the text may
// be the only copy left, as when the file was deleted since it was opened.
void WindowChartTest::failedOpenChangesNothing() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, reopen);
    QFETCH(QString, message);
    WindowFixture window;
    const QString opened = window.openChart(chartOf(5));
    const QString text = window.child<QPlainTextEdit>("chartText")->toPlainText();
    QString path = opened;
    if (reopen) {
        QVERIFY(QFile::remove(opened));
        window.click("reopenButton");
    } else {
        path = bytes.isEmpty() ? window.workspace.path("missing.csv")
                               : window.workspace.write("bad.csv", bytes);
        window.clickChoosing("openChartButton", path);
    }
    QCOMPARE(window.errors.take(),
             QStringList{message.contains(u"%1") ? message.arg(path) : message});
    QCOMPARE(window.child<QLabel>("chartPathLabel")->text(), opened);
    QCOMPARE(window.child<QPlainTextEdit>("chartText")->toPlainText(), text);
    QCOMPARE(window.child<BoundedSpinBox>("rowSpin")->upperBound(), 5);
    QCOMPARE(gridRows(window), 5);
    QCOMPARE(cell(window, 9, 4), QStringLiteral("name 4"));  // the split rows stay
}

void WindowChartTest::aChartReadAsWindows1252IsSaidSo() {
    WindowFixture window;
    window.openChart("h\n1;a\n2;caf\xE9\nlast\n");
    QVERIFY(window.errors.take().isEmpty());
    const QString log = window.child<QPlainTextEdit>("generatorLog")->toPlainText();
    QVERIFY2(log.contains(u"Line 3 of the chart is not UTF-8, so the chart was read as "
                          u"Windows-1252"),
             qPrintable(log));
    QCOMPARE(cell(window, 1, 2), QStringLiteral("caf\u00e9"));
}

void WindowChartTest::reopensTheSameFile() {
    WindowFixture window;
    const QString path = window.openChart(chartOf(2), false);
    window.workspace.write("chart.csv", chartOf(6));
    window.click("reopenButton");
    QCOMPARE(window.child<BoundedSpinBox>("rowSpin")->upperBound(), 6);
    QCOMPARE(window.child<QLabel>("chartPathLabel")->text(), path);
    QCOMPARE(gridRows(window), 6);
}

void WindowChartTest::smallFileLosesTheCaptionRowForGood() {
    WindowFixture window;
    window.openChart("caption\n1;only\n");
    QCOMPARE(gridRows(window), 1);
    QVERIFY(!window.child<QTableView>("sourceGrid")->horizontalHeader()->isVisible());
    window.openChart(chartOf(20));
    QCOMPARE(gridRows(window), 20);
    QVERIFY(!window.child<QTableView>("sourceGrid")->horizontalHeader()->isVisible());
    QCOMPARE(cell(window, 3, 0), QStringLiteral("Goog"));  // row 0 is now a data row
    QCOMPARE(window.child<QTableView>("sourceGrid")->columnWidth(0),
             window.form.scaler().scaled(120));
}

// Nothing split from an earlier chart stays to be generated from; a chart that fails to load
// leaves a grid not split as it was.
void WindowChartTest::openingClearsTheGridAndThePreview() {
    WindowFixture window;
    window.workspace.write("pictures/image001.png", testing::rgbPng());
    window.openChart(chartOf(100));
    window.click("markupButton");
    window.clickChoosing("pictureFolderButton", window.workspace.path("pictures/any"));
    window.click("showButton");
    window.errors.take();
    QCOMPARE(shownBoxes(window).first(), QStringLiteral("picture"));
    window.openChart("h\n1;short\n2;b\n3;c\nlast\n", false);
    QCOMPARE(gridRows(window), 4);
    QCOMPARE(cell(window, 9, 1), QString());
    QCOMPARE(window.child<QLabel>("rowNameLabel")->text(), QString());
    QCOMPARE(shownBoxes(window), QStringList(7, QStringLiteral("-")));
    window.openChart(chartOf(100), false);
    QCOMPARE(cell(window, 9, 50), QString());  // split rows of the first chart are gone
    QCOMPARE(cell(window, 2, 50), QString());  // and so are its picture names
    window.click("splitButton");
    QCOMPARE(cell(window, 9, 50), QStringLiteral("name 50"));
    window.openChart(chartOf(100), false);
    window.clickChoosing("openChartButton", window.workspace.path("missing.csv"));
    QCOMPARE(window.errors.take(),
             QStringList{QStringLiteral("Cannot open file \"%1\". No such file or directory.")
                             .arg(window.workspace.path("missing.csv"))});
    QCOMPARE(cell(window, 9, 50), QString());
}

// A chart chosen in the window is read as a regular file only: a named pipe with no writer is
// refused at once instead of holding the window.
void WindowChartTest::refusesAPipeAsAChart() {
    WindowFixture window;
    const QString pipe = window.workspace.path("pipe.csv");
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    window.clickChoosing("openChartButton", pipe);
    QCOMPARE(window.errors.take(),
             QStringList{QStringLiteral("Cannot open file \"%1\". It is a named pipe, not a "
                                        "regular file.")
                             .arg(pipe)});
}

void WindowChartTest::splitReadsWhatTheTextBoxHolds() {
    WindowFixture window;
    window.openChart(chartOf(3), false);
    auto* memo = window.child<QPlainTextEdit>("chartText");
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral("caption"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("A;B;C\u00a0D"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("second"));
    window.click("splitButton");
    QCOMPARE(cell(window, 0, 1), QStringLiteral("A"));
    QCOMPARE(cell(window, 2, 1), QStringLiteral("C\u00a0D"));
    QCOMPARE(cell(window, 0, 2), QString());  // the last line is never split
    QCOMPARE(gridRows(window), 2);
    // A line typed after it makes it a row.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("end"));
    window.click("splitButton");
    QCOMPARE(cell(window, 0, 2), QStringLiteral("second"));
    QCOMPARE(window.child<BoundedSpinBox>("rowSpin")->upperBound(), 3);
}

// A cell typed into the grid holds until the next split, which takes every cell from the text.
void WindowChartTest::splitTakesTheTextOverTheGrid() {
    WindowFixture window;
    window.openChart("h\n1;a\n2;b;;;;;;;;n\nlast\n");
    auto* grid = window.child<QTableView>("sourceGrid");
    const QModelIndex target = grid->model()->index(0, 4);  // column 5, row 1
    grid->setCurrentIndex(target);
    QTest::keyClick(grid, Qt::Key_T);  // any key starts the cell's editor
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QTest::keyClicks(editor, "yped");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(cell(window, 5, 1), QStringLiteral("typed"));  // the editor commits queued
    window.click("splitButton");
    QCOMPARE(cell(window, 5, 1), QString());
    QCOMPARE(cell(window, 1, 1), QStringLiteral("a"));
}

// Each dialog opens at the path it last returned, and only its own.
void WindowChartTest::openDialogRemembersItsPath() {
    WindowFixture window;
    const QString chart = window.openChart(chartOf(2), false);
    for (const char* button : {"pictureFolderButton", "loadButton", "openChartButton"}) {
        window.dialogs.answers.push_back(QString());
        window.click(button);
    }
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(window.dialogs.initialPaths, (QStringList{QString(), QString(), QString(), chart}));
}

void WindowChartTest::marksUpEmptyCells() {
    WindowFixture window;
    window.openChart("h\n1;c;;x;;\xE2\x80\x94;-;;;name\n2;c;;;;;;;;\nlast\n");
    window.click("markupButton");
    QCOMPARE(cell(window, 2, 1), QStringLiteral("image001.png"));
    QCOMPARE(cell(window, 3, 1), QStringLiteral("x"));
    QCOMPARE(cell(window, 4, 1), QStringLiteral("image002.png"));
    QCOMPARE(cell(window, 5, 1), QStringLiteral("\u2014"));
    QCOMPARE(cell(window, 6, 1), QStringLiteral("-"));
    QCOMPARE(cell(window, 8, 1), QStringLiteral("image004.png"));
    QCOMPARE(cell(window, 2, 2), QStringLiteral("image005.png"));
    QCOMPARE(cell(window, 8, 2), QStringLiteral("image011.png"));
    QCOMPARE(cell(window, 9, 2), QString());  // the name column is never named
}

void WindowChartTest::choosesThePictureFolder() {
    WindowFixture window;
    auto* prefix = window.child<QLabel>("pictureFolderLabel");
    const QString initial = prefix->text();
    window.dialogs.answers.push_back(QString());
    window.click("pictureFolderButton");
    QCOMPARE(prefix->text(), initial);
    window.clickChoosing("pictureFolderButton", window.workspace.path("pictures/image001.png"));
    QCOMPARE(prefix->text(), window.workspace.path("pictures/"));
}

void WindowChartTest::previewsARow() {
    WindowFixture window;
    window.workspace.write("pictures/image001.png", testing::rgbaPng(80, 80));
    window.workspace.write("pictures/image002.png", testing::palettePng(72, 72).png);
    window.workspace.write("pictures/image003.png", testing::greyPng());
    window.openChart(
        "h\n7;U+1;image001.png;\xE2\x80\x94;image002.png;\xE2\x80\x94;\xE2\x80\x94;"
        "\xE2\x80\x94;image003.png;seven\n8;U+2;;;;;;;;eight\nlast\n");
    window.clickChoosing("pictureFolderButton", window.workspace.path("pictures/x"));
    window.click("showButton");  // before any click: row 1
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(window.child<QLabel>("rowNumberLabel")->text(), QStringLiteral("7"));
    QCOMPARE(window.child<QLabel>("rowNameLabel")->text(), QStringLiteral("seven"));
    QCOMPARE(shownBoxes(window),
             (QStringList{"picture", "-", "picture", "-", "-", "-", "picture"}));
    auto* box = window.child<PictureBox>("samsPicture");
    QCOMPARE(box->image().size(), QSize(4, 3));
    // The tool tip names the file and its size.
    QVERIFY(box->toolTip().contains(window.workspace.path("pictures/image003.png")));
    QVERIFY(box->toolTip().contains(QStringLiteral("4 \u00D7 3 pixels")));
}

// A picture that cannot be shown marks its own box, the reason as its tool tip, and the other
// boxes are still drawn; no box comes up while the user walks the rows.
void WindowChartTest::previewMarksFailingPicturesAndGoesOn() {
    WindowFixture window;
    window.workspace.write("pictures/image001.png", testing::rgbPng());
    window.workspace.write("pictures/image003.png", testing::rgbPng());
    window.workspace.write("pictures/image009.txt", testing::rgbPng());
    window.openChart(
        "h\n1;c;image001.png;image002.png;image003.png;;;;;a\n"
        "2;c;image001.png;;image003.png;;;;;b\n"
        "3;c;image001.png;image009.txt;image003.png;;;;;c\nlast\n");
    // Before a folder is chosen, Show says which button chooses one; a click on the grid shows
    // the row's number and name and says nothing.
    window.click("showButton");
    QCOMPARE(window.errors.take(), QStringList{"Choose the picture folder first (button 2)"});
    clickCell(window, 3, 2);
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(window.child<QLabel>("rowNameLabel")->text(), QStringLiteral("b"));
    window.clickChoosing("pictureFolderButton", window.workspace.path("pictures/any"));
    clickCell(window, 3, 1);
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(shownBoxes(window), (QStringList{"picture", "x", "picture", "-", "-", "-", "-"}));
    QVERIFY(
        window.child<PictureBox>("googPicture")
            ->toolTip()
            .contains(QStringLiteral("Cannot open file &quot;%1&quot;. No such file or directory")
                          .arg(window.workspace.path("pictures/image002.png"))));
    QTest::keyClick(window.child<QTableView>("sourceGrid"), Qt::Key_Down);
    QCOMPARE(shownBoxes(window), (QStringList{"picture", "-", "picture", "-", "-", "-", "-"}));
    QTest::keyClick(window.child<QTableView>("sourceGrid"), Qt::Key_Down);
    QCOMPARE(shownBoxes(window), (QStringList{"picture", "x", "picture", "-", "-", "-", "-"}));
    QVERIFY(window.child<PictureBox>("googPicture")
                ->toolTip()
                .contains(QStringLiteral("Unknown picture file extension (.txt)")));
    QVERIFY(window.errors.take().isEmpty());
}

void WindowChartTest::gridReportsClicksAndMoves() {
    WindowFixture window;
    window.openChart("h\n1;a;;;;;;;;one\n2;b;;;;;;;;two\n3;c;;;;;;;;three\nlast\n");
    auto* grid = window.child<QTableView>("sourceGrid");
    auto* name = window.child<QLabel>("rowNameLabel");
    clickCell(window, 2, 3);
    QCOMPARE(name->text(), QStringLiteral("three"));
    window.click("showButton");
    QCOMPARE(name->text(), QStringLiteral("three"));
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(name->text(), QStringLiteral("two"));
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(name->text(), QStringLiteral("one"));
    name->setText(QString());
    QTest::keyClick(grid, Qt::Key_Up);  // no move at the top: no click
    QCOMPARE(name->text(), QString());
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(name->text(), QStringLiteral("two"));
    // A press on a fixed cell reports nothing.
    name->setText(QString());
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(grid->verticalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(name->text(), QString());
    // Each wheel step moves one row and shows it.
    QWheelEvent wheel(QPointF(20, 20), grid->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
    QCOMPARE(name->text(), QStringLiteral("three"));
}

// The row shown is drawn again from the grid as every split leaves it: a chart whose rows moved
// never shows the old row under the new one's number.
void WindowChartTest::previewFollowsTheSplit() {
    WindowFixture window;
    window.openChart("h\n1;a;;;;;;;;one\n2;b;;;;;;;;two\n3;c;;;;;;;;three\nlast\n");
    clickCell(window, 2, 3);
    auto* name = window.child<QLabel>("rowNameLabel");
    QCOMPARE(name->text(), QStringLiteral("three"));
    auto* text = window.child<QPlainTextEdit>("chartText");
    text->setPlainText(
        QStringLiteral("h\n1;a;;;;;;;;one\n9;z;;;;;;;;nine\n3;c;;;;;;;;three\nlast\n"));
    clickCell(window, 2, 2);
    QCOMPARE(name->text(), QStringLiteral("two"));
    window.click("splitButton");
    QCOMPARE(name->text(), QStringLiteral("nine"));
    QCOMPARE(window.child<QLabel>("rowNumberLabel")->text(), QStringLiteral("9"));
}

// Return and Enter press a button that has the focus, as Space does.
void WindowChartTest::returnPressesTheFocusedButton() {
    WindowFixture window;
    window.openChart("h\n1;a;;;;;;;;one\nlast\n", false);
    auto* split = window.child<QPushButton>("splitButton");
    split->setFocus();
    QTest::keyClick(split, Qt::Key_Return);
    QVERIFY(window.form.session().splitCurrent());
    window.openChart("h\n1;a;;;;;;;;one\nlast\n", false);
    QTest::keyClick(split, Qt::Key_Enter);
    QVERIFY(window.form.session().splitCurrent());
}

// Markup and Generate on a grid that does not follow the text ask for the split and change
// nothing: no picture name ever lands in the number, code or name columns of an unsplit grid.
void WindowChartTest::roadAsksForTheSplitFirst() {
    WindowFixture window;
    window.workspace.write("pics/image001.png", testing::rgbPng());
    window.openChart(chartOf(2), false);
    window.clickChoosing("pictureFolderButton", window.workspace.path("pics"));
    window.child<QComboBox>("vendorBox")->setCurrentIndex(0);
    const QStringList askSplit{"Split the chart first (button 3)"};
    window.click("markupButton");
    QCOMPARE(window.errors.take(), askSplit);
    window.click("generateButton");
    QCOMPARE(window.errors.take(), askSplit);
    QCOMPARE(cell(window, 0, 1), QString());
    QVERIFY(!window.form.session().exportSet().isActive());
    // Split, then an edit of the text: the grid no longer follows it.
    window.click("splitButton");
    auto* memo = window.child<QPlainTextEdit>("chartText");
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral("x"));
    window.click("markupButton");
    QCOMPARE(window.errors.take(), askSplit);
    QCOMPARE(cell(window, 2, 1), QString());
    window.click("splitButton");
    window.click("markupButton");
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(cell(window, 2, 1), QStringLiteral("image001.png"));
}

// Reopen waits for a chart, and asks before it drops edits of the text.
void WindowChartTest::reopenAsksBeforeDroppingEdits() {
    WindowFixture window;
    auto* reopen = window.child<QPushButton>("reopenButton");
    QVERIFY(!reopen->isEnabled());
    window.openChart(chartOf(3));
    QVERIFY(reopen->isEnabled());
    auto* memo = window.child<QPlainTextEdit>("chartText");
    const QString opened = memo->toPlainText();
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral("edited"));
    testing::QuestionBoxes questions;
    questions.answers = {"Cancel", "Reopen"};
    window.click("reopenButton");
    QCOMPARE(memo->toPlainText(), opened + QStringLiteral("edited"));
    QCOMPARE(cell(window, 9, 2), QStringLiteral("name 2"));  // the grid is kept too
    window.click("reopenButton");
    QCOMPARE(memo->toPlainText(), opened);
    QCOMPARE(questions.asked.size(), 2);
    window.click("reopenButton");  // nothing edited: nothing to ask
    QCOMPARE(questions.asked.size(), 2);
    // "1. Open CSV" asks the same before it replaces an edited text.
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral("again"));
    questions.answers = {"Cancel"};
    window.click("openChartButton");
    QCOMPARE(questions.asked.size(), 3);
    QVERIFY(memo->toPlainText().endsWith(u"again"));
    QVERIFY(window.errors.take().isEmpty());
}

// Button 2 chooses a folder itself, as a folder of vendor folders holds no picture to pick; the
// Goog set generated from it is the Goog folder's pictures.
void WindowChartTest::choosesAFolderOfVendorFolders() {
    WindowFixture window;
    const QByteArray grinning = testing::rgbPng(4, 2);
    const QByteArray smiling = testing::rgbPng(4, 3);
    window.workspace.write("packages/Goog/emoji_u1f600.png", grinning);
    window.workspace.write("packages/Goog/emoji_u1f604.png", smiling);
    window.openChart("h\n1;U+1F600;;;;;;;;grinning\n2;U+1F604;;;;;;;;smiling\nend\n");
    window.clickChoosing("pictureFolderButton", window.workspace.path("packages"));
    QCOMPARE(window.child<QLabel>("pictureFolderLabel")->text(),
             window.workspace.path("packages/"));
    window.click("markupButton");
    QCOMPARE(cell(window, 3, 1), QStringLiteral("Goog/emoji_u1f600.png"));
    window.child<QComboBox>("vendorBox")->setCurrentIndex(1);
    window.click("generateButton");
    QVERIFY(window.errors.take().isEmpty());
    const std::vector<Record>& records = window.form.session().exportSet().storedRecords();
    QCOMPARE(records.size(), size_t(2));
    QCOMPARE(records[0][imageField].bytes(), grinning);
    QCOMPARE(records[1][imageField].bytes(), smiling);
    QCOMPARE(records[1][codeField].bytes(), QByteArray("U+1F604"));
}

// The row shown is drawn again when the folder is chosen and when markup names its cells.
void WindowChartTest::previewFollowsTheFolderAndTheMarkup() {
    WindowFixture window;
    window.workspace.write("pictures/image001.png", testing::rgbPng());
    window.openChart("h\n1;c;;;;;;;;a\nend\n");
    clickCell(window, 2, 1);
    QCOMPARE(shownBoxes(window), QStringList(7, QStringLiteral("-")));
    window.clickChoosing("pictureFolderButton", window.workspace.path("pictures"));
    QCOMPARE(shownBoxes(window), QStringList(7, QStringLiteral("-")));  // empty cells: nothing
    window.click("markupButton");
    QCOMPARE(shownBoxes(window), (QStringList{"picture", "x", "x", "x", "x", "x", "x"}));
    QVERIFY(window.errors.take().isEmpty());
}

void WindowChartTest::logShowsItsNewestLine() {
    WindowFixture window;
    window.workspace.write("pictures/keep.txt", "");
    window.openChart(chartOf(40));
    window.clickChoosing("pictureFolderButton", window.workspace.path("pictures"));
    window.click("markupButton");
    window.child<QComboBox>("vendorBox")->setCurrentIndex(0);
    window.click("generateButton");  // every picture is missing: a line for each
    QCOMPARE(window.errors.take().size(), 1);
    const QScrollBar* scroll = window.child<QPlainTextEdit>("generatorLog")->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    QCOMPARE(scroll->value(), scroll->maximum());
}

void WindowChartTest::folderOrFilesDialogChooses_data() {
    QTest::addColumn<QString>("selected");  // what the user selects or types in the folder shown
    QTest::addColumn<QStringList>("chosen");
    QTest::newRow("the folder shown, Return") << QString() << QStringList{"pictures"};
    QTest::newRow("a folder in it") << "Goog" << QStringList{"pictures/Goog"};
    QTest::newRow("a file") << "a.png" << QStringList{"pictures/a.png"};
    QTest::newRow("two files typed")
        << "\"a.png\" \"b.ttf\"" << QStringList{"pictures/a.png", "pictures/b.ttf"};
    QTest::newRow("two files selected")
        << "select a.png b.ttf" << QStringList{"pictures/a.png", "pictures/b.ttf"};
}

// The system's dialog of button 2, as a user answers it: selecting or typing, then Choose.
void WindowChartTest::folderOrFilesDialogChooses() {
    QFETCH(QString, selected);
    QFETCH(QStringList, chosen);
    testing::Workspace workspace;
    workspace.write("pictures/a.png", "a");
    workspace.write("pictures/b.ttf", "b");
    workspace.write("pictures/Goog/1f600.png", "c");
    QWidget parent;
    bool answered = false;
    answerFileDialog(parent, [&](QFileDialog* dialog) {
        if (selected.startsWith(u"select ")) {
            // Clicked, then Ctrl+clicked, in the list of files shown.
            QAbstractItemView* files = nullptr;
            for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
                if (view->isVisible() && !qobject_cast<QHeaderView*>(view) &&
                    qobject_cast<QFileSystemModel*>(view->model()))
                    files = view;
            }
            QVERIFY(files);
            auto* model = static_cast<QFileSystemModel*>(files->model());
            Qt::KeyboardModifiers modifiers = Qt::NoModifier;
            for (const QString& name : selected.mid(7).split(u' ')) {
                QModelIndex index;
                QTRY_VERIFY((index = model->index(workspace.path("pictures/" + name))).isValid() &&
                            !files->visualRect(index).isEmpty());
                QTest::mouseClick(files->viewport(), Qt::LeftButton, modifiers,
                                  files->visualRect(index).center());
                modifiers = Qt::ControlModifier;
            }
        } else if (!selected.isEmpty()) {
            QTest::keyClicks(QApplication::focusWidget(), selected);
        } else {
            // Return in the empty name takes the folder shown.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            answered = true;
            return;
        }
        // "Choose", or "Open" while what is chosen is a folder.
        QAbstractButton* choose = nullptr;
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) choose = button;
        }
        QVERIFY(choose && choose->isEnabled());
        choose->click();
        answered = true;
    });
    const std::optional<QStringList> answer =
        QtFileDialogBackend().askFolderOrFiles(&parent, workspace.path("pictures") + u'/');
    QVERIFY(answered);
    QStringList expected;
    for (const QString& name : chosen)
        expected.append(workspace.path(name));
    QCOMPARE(answer, std::optional(expected));
}

void WindowChartTest::newFolderDialogRefusesWhatIsThere_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a new name") << "new" << false;
    QTest::newRow("a folder there") << "there" << true;
    QTest::newRow("a file there") << "file.txt" << true;
}

// The system's dialog for a new folder, as a user answers it: a name typed over the one
// proposed, then Return. A name of something there is refused in the dialog, which stays open
// for another name; it never opens that folder or asks to replace the file.
void WindowChartTest::newFolderDialogRefusesWhatIsThere() {
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    testing::Workspace workspace;
    workspace.write("there/kept.txt", "kept");
    workspace.write("file.txt", "kept");
    QWidget parent;
    QStringList refusals;
    answerFileDialog(parent, [&](QFileDialog* dialog) {
        // Answers the refusal as it comes up.
        QTimer refusalAnswer;
        refusalAnswer.setInterval(10);
        QObject::connect(&refusalAnswer, &QTimer::timeout, [&] {
            for (auto* box : dialog->findChildren<QMessageBox*>()) {
                if (!box->isVisible()) continue;
                refusals.append(box->text());
                box->button(QMessageBox::Ok)->click();
            }
        });
        refusalAnswer.start();
        // Typed where the dialog's focus is, its name, over what is there.
        auto name = [dialog](const QString& text) {
            QWidget* field = dialog->focusWidget();
            QVERIFY(qobject_cast<QLineEdit*>(field));
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, text);
            QTest::keyClick(field, Qt::Key_Return);
        };
        name(typed);
        if (refused) name(QStringLiteral("new"));
    });
    const std::optional<QString> answer = QtFileDialogBackend().askNewFolder(
        &parent, {workspace.path("proposed"), QStringLiteral("New"), QStringLiteral("Write")});
    QCOMPARE(answer, std::optional(workspace.path("new")));
    QCOMPARE(refusals, refused ? QStringList{"\"" + typed +
                                             "\" is there already: name a new folder, one that "
                                             "does not exist yet."}
                               : QStringList());
    QCOMPARE(testing::readFile(workspace.path("there/kept.txt")), QByteArray("kept"));
    QCOMPARE(testing::readFile(workspace.path("file.txt")), QByteArray("kept"));
}

QTEST_MAIN(WindowChartTest)
// A chart of megabytes pasted into the box is laid out on the worker, so that the window keeps
// answering; the box then holds it as a paste would, and Undo brings back the text from before.
// A key typed while the paste is taken in wins: the box keeps what the user left, and says so.
void WindowChartTest::takesALongPasteOffItsThread_data() {
    QTest::addColumn<bool>("typedMeanwhile");
    QTest::newRow("taken in") << false;
    QTest::newRow("a key typed meanwhile") << true;
}

void WindowChartTest::takesALongPasteOffItsThread() {
    QFETCH(bool, typedMeanwhile);
    WindowFixture window;
    window.openChart(chartOf(3), false);
    auto* box = window.child<QPlainTextEdit>("chartText");
    const QString opened = box->toPlainText();
    QByteArray chart = "h\n";
    for (int row = 1; row <= 20000; ++row)
        chart += QByteArray::number(row) + ";U+1F600;;;;;;;;grinning face\n";
    chart += "end";
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(chart));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(window.form.isBusy());
    if (typedMeanwhile) {
        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_X);
    }
    window.settle();
    if (typedMeanwhile) {
        QCOMPARE(box->toPlainText(), opened + u'x');
        QCOMPARE(window.errors.take(),
                 QStringList{QStringLiteral("The chart's text was changed while the paste was "
                                            "taken in: nothing was pasted.")});
        return;
    }
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(box->toPlainText(), QString::fromUtf8(chart));
    window.click("splitButton");
    QVERIFY(window.child<QPlainTextEdit>("generatorLog")
                ->toPlainText()
                .contains(QStringLiteral("Split 20,000 rows")));
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->toPlainText(), opened);
}

#include "tst_window_chart.moc"
