// The published emoji lists in the window: a saved page unpacked into a chart and its pictures,
// a test file opened as the chart it becomes, where a chart is opened; colour emoji fonts and SVG
// sets drawn into a picture folder, where a picture folder is chosen.

#include "core/emoji_fields.h"
#include "list_page.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QThread>
#include <QTimer>

using namespace zephrane;
using testing::WindowFixture;

namespace {

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

void dropOnWindow(WindowFixture& window, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = window.form.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window.form, &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window.form, &dropped);
    window.settle();
}

// A chart of emoji that the test font draws as one glyph (a ZWJ sequence among them), one it
// stores as JPEG, one it lacks, and a code given twice.
const QByteArray fontChart =
    "\xE2\x84\x96;Code;Appl;Goog;FB;Wind;Twtr;Joy;Sams;CLDR Short Name\n"
    "1;U+1F600;;;;;;;;grinning face\n"
    "2;U+2764 U+FE0F;;;;;;;;red heart\n"
    "3;U+1F468 U+200D U+1F469;;;;;;;;couple\n"
    "4;U+1F4A9;;;;;;;;pile of poo\n"
    "5;U+1F601;;;;;;;;beaming face\n"
    "6;U+1F600;;;;;;;;grinning face again\n"
    "Total\n";

// Answers the question of a size as a user does: the number typed over the one proposed, then
// Return, to the spin box that has the focus.
class SizeQuestion : public QObject {
  public:
    explicit SizeQuestion(QString typed) : typed_(std::move(typed)) {
        connect(&timer_, &QTimer::timeout, this, &SizeQuestion::answer);
        timer_.start(20);
    }
    QStringList asked;
    QList<int> proposed;

  private:
    void answer() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QInputDialog*>(widget);
            if (!dialog || !dialog->isVisible() || !dialog->findChild<QSpinBox*>()->hasFocus())
                continue;
            asked.append(dialog->labelText());
            proposed.append(dialog->intValue());
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(focused, typed_);
            QTest::keyClick(focused, Qt::Key_Return);
        }
    }
    QString typed_;
    QTimer timer_;
};

// An SVG picture of the whole square in one colour.
QByteArray squareSvg(const char* colour) {
    return QByteArray(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect "
               "width=\"10\" height=\"10\" fill=\"") +
           colour + "\"/></svg>";
}

}  // namespace

class WindowListsTest : public QObject {
    Q_OBJECT

  private slots:
    void unpacksAPageAndGoesOnAsForAnyChart_data();
    void unpacksAPageAndGoesOnAsForAnyChart();
    void aCancelledUnpackLeavesNothing();
    void anUnpackCancelledAsItEndsLeavesNothing_data();
    void anUnpackCancelledAsItEndsLeavesNothing();
    void opensATestFileAsItsChart();
    void drawsAFontsPicturesAndGoesOnAsForAnyChart_data();
    void drawsAFontsPicturesAndGoesOnAsForAnyChart();
    void aVendorOnceSaidOfAFontIsProposed();
    void twoFontsDrawAVendorEach();
    void theFilesOfOneFontAreAskedForOnce();
    void fontRefusalsWriteNothing_data();
    void fontRefusalsWriteNothing();
    void aDrawingCancelledAsItEndsLeavesNothing();
    void drawsAnSvgSetAndGoesOnAsForAnyChart_data();
    void drawsAnSvgSetAndGoesOnAsForAnyChart();
};

void WindowListsTest::unpacksAPageAndGoesOnAsForAnyChart_data() {
    QTest::addColumn<bool>("dropped");
    QTest::newRow("1. Open CSV") << false;
    QTest::newRow("dropped") << true;
}

// The page is unpacked into the folder the user names (one beside the page, named after it, is
// proposed); its chart opens and its pictures become the picture folder; split, markup by code
// and Generate then give the page's own pictures.
void WindowListsTest::unpacksAPageAndGoesOnAsForAnyChart() {
    QFETCH(bool, dropped);
    WindowFixture window;
    const testing::ListPageLayout layout{.rows = 8, .groupRows = 3};
    const QString page = window.workspace.write("full-emoji-list.html", testing::listPage(layout));
    const QString out = window.workspace.path("unpacked");
    if (dropped) {
        window.dialogs.answers = {out};
        dropOnWindow(window, page);
    } else {
        window.dialogs.answers = {page, out};
        window.click("openChartButton");
    }
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(window.dialogs.initialPaths.last(), window.workspace.path("full-emoji-list"));
    QCOMPARE(window.child<QLabel>("chartPathLabel")->text(), out + "/chart.csv");
    QCOMPARE(window.child<QLabel>("pictureFolderLabel")->text(), out + "/pictures/");
    const QString log = window.child<QPlainTextEdit>("generatorLog")->toPlainText();
    QVERIFY2(log.contains(u"Imported 8 emoji"), qPrintable(log));

    window.click("splitButton");
    window.click("markupButton");
    window.child<QComboBox>("vendorBox")->setCurrentIndex(1);
    window.click("generateButton");
    QVERIFY(window.errors.take().isEmpty());
    QList<QByteArray> expected;
    for (int index = 0; index < layout.rows; ++index) {
        const QByteArray picture = testing::madeEmoji(index).pictures[1];
        if (!picture.isEmpty()) expected.append(picture);
    }
    QList<QByteArray> generated;
    for (const Record& record : window.form.session().exportSet().storedRecords())
        generated.append(record[imageField].bytes());
    QCOMPARE(generated, expected);
}

void WindowListsTest::aCancelledUnpackLeavesNothing() {
    WindowFixture window;
    const QString page = window.workspace.write("page.html", testing::listPage({.rows = 3}));
    window.dialogs.answers = {page, QString()};
    window.click("openChartButton");
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(entriesOf(window.workspace.root()), QStringList{"page.html"});
    QCOMPARE(window.child<QPlainTextEdit>("chartText")->toPlainText(), QString());
}

void WindowListsTest::anUnpackCancelledAsItEndsLeavesNothing_data() {
    QTest::addColumn<bool>("closed");
    QTest::newRow("Cancel") << false;
    QTest::newRow("window closed") << true;
}

// The unpack has ended on the worker, but its result has not yet been taken in when Cancel is
// pressed or the window closes: it counts as cancelled, and the folder it made goes.
void WindowListsTest::anUnpackCancelledAsItEndsLeavesNothing() {
    QFETCH(bool, closed);
    WindowFixture window;
    const QString page = window.workspace.write("page.html", testing::listPage({.rows = 3}));
    window.dialogs.answers = {page, window.workspace.path("unpacked")};
    QTest::mouseClick(window.child<QPushButton>("openChartButton"), Qt::LeftButton);
    QVERIFY(window.form.isBusy());
    window.awaitResultNotTakenIn();
    if (closed) {
        // The window closes once the work it stopped has left nothing.
        QVERIFY(!window.form.close());
        QTRY_VERIFY(!window.form.isVisible());
    } else {
        QTest::mouseClick(window.child<QPushButton>("cancelButton"), Qt::LeftButton);
    }
    window.settle();
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(entriesOf(window.workspace.root()), QStringList{"page.html"});
    const QString log = window.child<QPlainTextEdit>("generatorLog")->toPlainText();
    QVERIFY2(log.contains(u"Cancelled") && !log.contains(u"Imported"), qPrintable(log));
}

// Nothing is written: the fully-qualified emoji become rows whose vendor cells wait for markup.
void WindowListsTest::opensATestFileAsItsChart() {
    WindowFixture window;
    const QString file = window.workspace.write(
        "emoji-test.txt",
        "# group: Smileys & Emotion\n"
        "1F600 ; fully-qualified # \xF0\x9F\x98\x80 E1.0 grinning face\n"
        "263A ; unqualified # \xE2\x98\xBA E0.6 smiling face\n"
        "263A FE0F ; fully-qualified # \xE2\x98\xBA\xEF\xB8\x8F E0.6 smiling face\n");
    window.openChart("h\n1;a\nend\n", false);  // a chart first, which the test file replaces
    window.clickChoosing("openChartButton", file);
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(entriesOf(window.workspace.root()), (QStringList{"chart.csv", "emoji-test.txt"}));
    const QStringList lines = window.child<QPlainTextEdit>("chartText")->toPlainText().split(u'\n');
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[1], QStringLiteral("1;U+1F600;;;;;;;;grinning face"));
    QCOMPARE(lines[2], QStringLiteral("2;U+263A U+FE0F;;;;;;;;smiling face"));
    const QStringList log =
        window.child<QPlainTextEdit>("generatorLog")->toPlainText().split(u'\n');
    QCOMPARE(log.last(), QStringLiteral("Opened 2 emoji of the test file %1; 1 lines of other "
                                        "statuses left out")
                             .arg(file));
    // Reopen reads it again the same way.
    window.click("reopenButton");
    QCOMPARE(window.child<QPlainTextEdit>("chartText")->toPlainText().split(u'\n'), lines);
}

void WindowListsTest::drawsAFontsPicturesAndGoesOnAsForAnyChart_data() {
    QTest::addColumn<bool>("dropped");
    QTest::newRow("2. Select folder with PNG files") << false;
    QTest::newRow("dropped") << true;
}

// The font is asked for its vendor, none proposed, and drawn into the new folder the user names
// (one beside the chart is proposed), which becomes the picture folder; markup by code then
// names the Goog cells after the font's pictures, and Generate embeds them as the font stores
// them.
void WindowListsTest::drawsAFontsPicturesAndGoesOnAsForAnyChart() {
    QFETCH(bool, dropped);
    WindowFixture window;
    testing::QuestionBoxes questions;
    const QString chart = window.openChart(fontChart, false);
    const QString out = window.workspace.path("drawn");
    questions.answers = {QStringLiteral("Goog")};
    if (dropped) {
        window.dialogs.answers = {out};
        dropOnWindow(window, testing::testFont("strikes.ttf"));
    } else {
        window.dialogs.answers = {testing::testFont("strikes.ttf"), out};
        window.click("pictureFolderButton");
        window.settle();
    }
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(questions.asked,
             QStringList{"Which vendor's pictures does the font \"strikes.ttf\" draw?"});
    QCOMPARE(questions.defaults, QStringList{"Cancel"});
    QCOMPARE(window.dialogs.initialPaths.last(), window.workspace.path("chart-pictures"));
    QCOMPARE(window.child<QLabel>("pictureFolderLabel")->text(), out + '/');
    QCOMPARE(entriesOf(out), QStringList{"Goog"});
    const QHash<QString, QString> stored{{"1f600.png", "grin-64.png"},
                                         {"2764-fe0f.png", "heart-64.png"},
                                         {"1f468-200d-1f469.png", "family-64.png"}};
    QCOMPARE(entriesOf(out + "/Goog"),
             (QStringList{"1f468-200d-1f469.png", "1f600.png", "2764-fe0f.png"}));
    for (auto [name, font] : stored.asKeyValueRange())
        QCOMPARE(testing::readFile(out + "/Goog/" + name),
                 testing::readFile(testing::testFont(font)));
    const QString log = window.child<QPlainTextEdit>("generatorLog")->toPlainText();
    QVERIFY2(log.contains(
                 u"Goog from strikes.ttf (PNG bitmaps, 64 \u00d7 64): 3 pictures; 0 rows "
                 u"drawn as more than one glyph; 1 not in the font; 1 a bitmap that is not PNG\n"),
             qPrintable(log));
    // The picture folder's dialog starts at the folder written.
    window.dialogs.answers = {QString()};
    window.click("pictureFolderButton");
    QCOMPARE(window.dialogs.initialPaths.last(), out);

    window.click("splitButton");
    window.click("markupButton");
    window.settle();
    // The vendors without a folder of their own are told, as their numbered names name no file.
    QVERIFY(window.child<QPlainTextEdit>("generatorLog")
                ->toPlainText()
                .contains(u"Sams: 6 empty cells given numbered names, as the picture folder has "
                          u"no Sams folder"));
    const SourceGrid& grid = window.form.session().grid();
    QCOMPARE(grid.cell(3, 1), QStringLiteral("Goog/1f600.png"));
    QCOMPARE(grid.cell(3, 3), QStringLiteral("Goog/1f468-200d-1f469.png"));
    QCOMPARE(grid.cell(3, 4), QStringLiteral("\u2014"));
    QCOMPARE(grid.cell(3, 5), QStringLiteral("\u2014"));
    window.child<QComboBox>("vendorBox")->setCurrentIndex(1);
    window.click("generateButton");
    QVERIFY(window.errors.take().isEmpty());
    QList<QByteArray> generated;
    for (const Record& record : window.form.session().exportSet().storedRecords())
        generated.append(record[imageField].bytes());
    const QByteArray grin = testing::readFile(testing::testFont("grin-64.png"));
    QCOMPARE(generated,
             (QList<QByteArray>{grin, testing::readFile(testing::testFont("heart-64.png")),
                                testing::readFile(testing::testFont("family-64.png")), grin}));
    QVERIFY(QFileInfo(chart).exists());
}

// The vendor the user said a font draws is proposed the next time a font of that name is
// chosen, and the folder proposed is one not there yet.
void WindowListsTest::aVendorOnceSaidOfAFontIsProposed() {
    WindowFixture window;
    testing::QuestionBoxes questions;
    window.openChart(fontChart, false);
    const QString copy = window.workspace.path("copy/strikes.ttf");
    QVERIFY(QDir().mkpath(window.workspace.path("copy")));
    QVERIFY(QFile::copy(testing::testFont("strikes.ttf"), copy));
    questions.answers = {QStringLiteral("Twtr"), QStringLiteral("Twtr")};
    const QString first = window.workspace.path("chart-pictures");
    window.dialogs.answers = {testing::testFont("strikes.ttf"), first, copy, QString()};
    window.click("pictureFolderButton");
    window.settle();
    window.click("pictureFolderButton");
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(questions.defaults, (QStringList{"Cancel", "Twtr"}));
    // The chart's dialog, then each time the picture folder's and the new folder's.
    QCOMPARE(window.dialogs.initialPaths.size(), 5);
    QCOMPARE(window.dialogs.initialPaths[2], first);
    QCOMPARE(window.dialogs.initialPaths[4], first + "-2");
    QCOMPARE(entriesOf(first), QStringList{"Twtr"});
}

// Two fonts chosen at once draw one vendor each: the second is not offered the first's vendor.
void WindowListsTest::twoFontsDrawAVendorEach() {
    WindowFixture window;
    testing::QuestionBoxes questions;
    window.openChart(fontChart, false);
    const QString fonts =
        testing::testFont("strikes.ttf") + u'\n' + testing::testFont("layers.ttf");
    questions.answers = {QStringLiteral("Goog"), QStringLiteral("Goog")};
    window.dialogs.answers = {fonts};
    QTest::ignoreMessage(QtWarningMsg, "the question has no button Goog");
    window.click("pictureFolderButton");
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(entriesOf(window.workspace.root()), QStringList{"chart.csv"});

    const QString out = window.workspace.path("drawn");
    questions.answers = {QStringLiteral("Goog"), QStringLiteral("Twtr")};
    window.dialogs.answers = {fonts, out};
    window.click("pictureFolderButton");
    window.settle();
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(window.dialogs.newFolderTitles.last(),
             QStringLiteral("Write the fonts' pictures into a new folder"));
    QCOMPARE(entriesOf(out), (QStringList{"Goog", "Twtr"}));
    // The layered font draws the grin, the couple and the poo, which the bitmap font stores as
    // JPEG; the heart has no layers.
    QCOMPARE(entriesOf(out + "/Twtr"),
             (QStringList{"1f468-200d-1f469.png", "1f4a9.png", "1f600.png"}));
}

// The files of one font split by code point, chosen at once, are one question and one source;
// the vendor said is remembered for each of them.
void WindowListsTest::theFilesOfOneFontAreAskedForOnce() {
    WindowFixture window;
    testing::QuestionBoxes questions;
    window.openChart(fontChart, false);
    const QString out = window.workspace.path("drawn");
    questions.answers = {QStringLiteral("Goog"), QString()};
    window.dialogs.answers = {
        testing::testFont("split-1.ttf") + u'\n' + testing::testFont("split-2.ttf"), out,
        testing::testFont("split-2.ttf"), QString()};
    window.click("pictureFolderButton");
    window.settle();
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(questions.asked.constFirst(),
             QStringLiteral("Which vendor's pictures does the font \"Layers\" draw, in its 2 "
                            "files \"split-1.ttf\" to \"split-2.ttf\"?"));
    // The couple's ligature is only in the second file, the grin only in the first.
    QCOMPARE(entriesOf(out), QStringList{"Goog"});
    QCOMPARE(entriesOf(out + "/Goog"),
             (QStringList{"1f468-200d-1f469.png", "1f4a9.png", "1f600.png"}));
    const QString log = window.child<QPlainTextEdit>("generatorLog")->toPlainText();
    QVERIFY2(log.contains(u"Goog from split-1.ttf and split-2.ttf (COLR layers drawn 72 px high): "
                          u"3 pictures; 0 rows drawn as more than one glyph; 1 not in the font; "
                          u"1 a glyph without a colour picture\n"),
             qPrintable(log));
    window.click("pictureFolderButton");
    QCOMPARE(questions.defaults, (QStringList{"Cancel", "Goog"}));
}

void WindowListsTest::fontRefusalsWriteNothing_data() {
    QTest::addColumn<bool>("chartOpen");
    QTest::addColumn<QStringList>("chosen");   // the files chosen at once
    QTest::addColumn<QStringList>("vendors");  // the answers to the vendor questions
    // The new-folder dialog's answer: "new", a folder already there, cancelled, or not asked.
    QTest::addColumn<QString>("folder");
    // The start of the error shown, "{first}" standing for the first file chosen; empty: none.
    QTest::addColumn<QString>("error");
    const QStringList strikes{"strikes.ttf"};
    QTest::newRow("no vendor said")
        << true << strikes << QStringList{"Cancel"} << "not asked" << QString();
    QTest::newRow("no folder named")
        << true << strikes << QStringList{"Goog"} << "cancelled" << QString();
    QTest::newRow("no chart") << false << strikes << QStringList() << "not asked"
                              << "Open a chart first (button 1)";
    QTest::newRow("a font and a picture")
        << true << QStringList{"strikes.ttf", "grin-64.png"} << QStringList() << "not asked"
        << "Choose either colour emoji fonts alone";
    QTest::newRow("no colour glyphs")
        << true << QStringList{"plain.ttf"} << QStringList() << "not asked"
        << "The font \"{first}\" has no colour";
    QTest::newRow("text named as a font")
        << true << QStringList{"fake.ttf"} << QStringList() << "not asked"
        << "The font \"{first}\" is not a font";
    QTest::newRow("a folder already there") << true << strikes << QStringList{"Goog"} << "there"
                                            << "Cannot";
}

// Whatever stops the drawing, nothing is written and the picture folder stays as it was.
void WindowListsTest::fontRefusalsWriteNothing() {
    QFETCH(bool, chartOpen);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, vendors);
    QFETCH(QString, folder);
    QFETCH(QString, error);
    WindowFixture window;
    testing::QuestionBoxes questions;
    if (chartOpen) window.openChart(fontChart, false);
    const QString kept = window.workspace.write("there/keep.txt", "kept");
    const QString fake = window.workspace.write("given/fake.ttf", "only a text");
    QStringList paths;
    for (const QString& name : chosen)
        paths.append(name == u"fake.ttf" ? fake : testing::testFont(name));
    error.replace(QStringLiteral("{first}"), paths.constFirst());
    window.dialogs.answers = {paths.join(u'\n')};
    if (folder == u"new") window.dialogs.answers.push_back(window.workspace.path("out"));
    if (folder == u"there") window.dialogs.answers.push_back(window.workspace.path("there"));
    if (folder == u"cancelled") window.dialogs.answers.push_back(QString());
    questions.answers.assign(vendors.begin(), vendors.end());
    window.click("pictureFolderButton");
    window.settle();
    const QStringList errors = window.errors.take();
    if (error.isEmpty()) {
        QCOMPARE(errors, QStringList());
    } else {
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(error), qPrintable(errors[0]));
    }
    QVERIFY(window.dialogs.answers.empty());
    QVERIFY(questions.answers.empty());
    QVERIFY(!window.form.session().pictureFolder());
    QCOMPARE(entriesOf(window.workspace.path("there")), QStringList{"keep.txt"});
    QCOMPARE(testing::readFile(kept), QByteArray("kept"));
    // Nothing drawn, nothing remembered: no vendor is proposed for the font next time.
    QVERIFY(QSettings().value("fonts/vendors").toMap().isEmpty());
    QCOMPARE(entriesOf(window.workspace.root()),
             (QStringList{"chart.csv", "given", "there"}).mid(chartOpen ? 0 : 1));
}

// The drawing has ended on the worker but is not yet taken in when Cancel is pressed: it counts
// as cancelled, and the folder it made goes.
void WindowListsTest::aDrawingCancelledAsItEndsLeavesNothing() {
    WindowFixture window;
    testing::QuestionBoxes questions;
    window.openChart(fontChart, false);
    questions.answers = {QStringLiteral("Goog")};
    window.dialogs.answers = {testing::testFont("strikes.ttf"), window.workspace.path("drawn")};
    QTest::mouseClick(window.child<QPushButton>("pictureFolderButton"), Qt::LeftButton);
    QVERIFY(window.form.isBusy());
    window.awaitResultNotTakenIn();
    QTest::mouseClick(window.child<QPushButton>("cancelButton"), Qt::LeftButton);
    window.settle();
    QVERIFY(window.errors.take().isEmpty());
    QVERIFY(!QFileInfo::exists(window.workspace.path("drawn")));
    QVERIFY(!window.form.session().pictureFolder());
    const QString log = window.child<QPlainTextEdit>("generatorLog")->toPlainText();
    QVERIFY2(log.contains(u"Cancelled") && !log.contains(u"Wrote"), qPrintable(log));
}

void WindowListsTest::drawsAnSvgSetAndGoesOnAsForAnyChart_data() {
    QTest::addColumn<bool>("wholeFolder");
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<QString>("told");
    QTest::newRow("a folder") << true << false
                              << "Twtr from twemoji/ (SVG, 48 px): 2 pictures; 1 files "
                                 "of no row\n";
    QTest::newRow("files chosen") << false << false
                                  << "Twtr from twemoji/ (SVG, 48 px): 2 pictures; 0 "
                                     "files of no row\n";
    QTest::newRow("a folder dropped") << true << true
                                      << "Twtr from twemoji/ (SVG, 48 px): 2 pictures; 1 files "
                                         "of no row\n";
}

// A folder of SVG files named by code, as "2. Select folder with PNG files" takes it: the user
// says its vendor and size, it is drawn on the worker into the new folder the user names, which
// becomes the picture folder; markup by code then names the Twtr cells after the pictures, and
// Generate embeds them.
void WindowListsTest::drawsAnSvgSetAndGoesOnAsForAnyChart() {
    QFETCH(bool, wholeFolder);
    QFETCH(bool, dropped);
    QFETCH(QString, told);
    WindowFixture window;
    testing::QuestionBoxes questions;
    SizeQuestion size(QStringLiteral("48"));
    window.openChart(
        "\xE2\x84\x96;Code;Appl;Goog;FB;Wind;Twtr;Joy;Sams;CLDR Short Name\n"
        "1;U+1F600;;;;;;;;grinning face\n"
        "2;U+2764 U+FE0F;;;;;;;;red heart\n"
        "3;U+1F98A;;;;;;;;fox\n"
        "Total\n",
        false);
    const QString red = window.workspace.write("twemoji/1f600.svg", squareSvg("#f00"));
    const QString blue = window.workspace.write("twemoji/2764.svg", squareSvg("#00f"));
    window.workspace.write("twemoji/1f436.svg", squareSvg("#0f0"));
    const QString out = window.workspace.path("drawn");
    questions.answers = {QStringLiteral("Twtr")};
    if (dropped) {
        window.dialogs.answers = {out};
        dropOnWindow(window, window.workspace.path("twemoji"));
    } else {
        window.dialogs.answers = {
            wholeFolder ? window.workspace.path("twemoji") : red + u'\n' + blue, out};
        window.click("pictureFolderButton");
    }
    window.settle();
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(questions.asked.size(), 1);
    QVERIFY2(questions.asked[0].startsWith("Which vendor's pictures are the "),
             qPrintable(questions.asked[0]));
    QCOMPARE(size.proposed, QList<int>{72});
    QCOMPARE(window.child<QLabel>("pictureFolderLabel")->text(), out + '/');
    QCOMPARE(entriesOf(out + "/Twtr"), (QStringList{"1f600.png", "2764-fe0f.png"}));
    QImage drawn;
    QVERIFY(drawn.load(out + "/Twtr/2764-fe0f.png", "PNG"));
    QCOMPARE(drawn.size(), QSize(48, 48));
    QCOMPARE(drawn.pixel(24, 24), qRgb(0, 0, 255));
    const QString log = window.child<QPlainTextEdit>("generatorLog")->toPlainText();
    QVERIFY2(log.contains(told), qPrintable(log));

    window.click("splitButton");
    window.click("markupButton");
    window.settle();
    const SourceGrid& grid = window.form.session().grid();
    QCOMPARE(grid.cell(6, 1), QStringLiteral("Twtr/1f600.png"));
    QCOMPARE(grid.cell(6, 2), QStringLiteral("Twtr/2764-fe0f.png"));
    QCOMPARE(grid.cell(6, 3), QStringLiteral("\u2014"));
    window.child<QComboBox>("vendorBox")->setCurrentIndex(4);
    window.click("generateButton");
    window.settle();
    QVERIFY(window.errors.take().isEmpty());
    QList<QByteArray> generated;
    for (const Record& record : window.form.session().exportSet().storedRecords())
        generated.append(record[imageField].bytes());
    QCOMPARE(generated, (QList<QByteArray>{testing::readFile(out + "/Twtr/1f600.png"),
                                           testing::readFile(out + "/Twtr/2764-fe0f.png")}));
}

QTEST_MAIN(WindowListsTest)
#include "tst_window_lists.moc"
