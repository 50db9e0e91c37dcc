// zephrane-batch import with colour emoji fonts, run as a user runs it: small fonts made at test
// time by fontTools (PNG strikes, COLR layers, a collection of both), and, where Debian's
// packages are installed, the real Noto Color Emoji font with the real emoji test file.

#include "batch_runner.h"
#include "fixtures.h"
#include "list_page.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace zephrane;

namespace {

using testing::batch;
using testing::chartLineOf;
using testing::folderEntries;
using testing::Run;

// Only realFontGivesEveryGlyphsPngExactly reads this font and the list below. It skips itself when
// either file is missing, so the other tests do not depend on these two packages.
const QString notoFont = QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
const QString unicodeTestFile = QStringLiteral("/usr/share/unicode/emoji/emoji-test.txt");

// Rows that the small fonts draw as one glyph (grinning, the ZWJ pair, the heart with its
// U+FE0F), as a JPEG (poo), not at all (tears of joy) and as two glyphs.
const QByteArray smallTestFile =
    "# emoji-test.txt\n"
    "1F600 ; fully-qualified # x E1.0 grinning face\n"
    "1F468 200D 1F469 ; fully-qualified # x E2.0 couple\n"
    "2764 FE0F ; fully-qualified # x E0.6 red heart\n"
    "1F4A9 ; fully-qualified # x E0.6 pile of poo\n"
    "1F602 ; fully-qualified # x E0.6 face with tears of joy\n"
    "1F468 1F469 ; fully-qualified # x E1.0 two glyphs\n";

}  // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// first, to fill the table of the test whose name it extends. Each test makes a Workspace of its
// own, so no test sees the files of another and the order does not matter.
class FontImportTest : public QObject {
    Q_OBJECT

  private slots:
    void bitmapFontsGiveStoredPngs_data();
    void bitmapFontsGiveStoredPngs();
    void layeredFontsAreDrawnWithStraightAlpha();
    void paintGraphsAreDrawnWithStraightAlpha();
    void badPaintGraphsWriteNothing();
    void webAndSplitFontsDrawAsTheWholeFont_data();
    void webAndSplitFontsDrawAsTheWholeFont();
    void fontsFillOnlyTheCellsLeftOpen();
    void svgGlyphsAreDrawnInTheFontsUnits_data();
    void svgGlyphsAreDrawnInTheFontsUnits();
    void aPagesPicturesAreNeverReplaced();
    void badFontsWriteNothing_data();
    void badFontsWriteNothing();
    void facesUpTo65535OfALargerCollection();
    void wrongArguments_data();
    void wrongArguments();
    void anOutputThatIsAnInputIsAWrongArgument_data();
    void anOutputThatIsAnInputIsAWrongArgument();
    void realFontGivesEveryGlyphsPngExactly();
};

// The column "strike" is the side in pixels of the bitmaps that must be chosen. Without --size the
// larger strike is taken. With a size the nearest one is: 40 is 8 away from 32 and 24 from 64, so
// 32 is taken, while 60 is 4 away from 64 and 28 from 32, so 64 is. The value picks the reference
// files and is also the number expected in the summary.
void FontImportTest::bitmapFontsGiveStoredPngs_data() {
    QTest::addColumn<QString>("font");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("strike");
    QTest::newRow("largest strike") << "strikes.ttf" << QStringList() << 64;
    QTest::newRow("nearest to 40") << "strikes.ttf" << QStringList{"--size", "40"} << 32;
    QTest::newRow("nearest to 60") << "strikes.ttf" << QStringList{"--size", "60"} << 64;
    QTest::newRow("first face of a collection") << "collection.ttc#0" << QStringList() << 64;
}

// The stored bitmaps must come out byte for byte, so the files are compared as bytes and not
// decoded. The rest of the test checks how the rows without a picture are told apart. The six rows
// of the list split into 3 pictures, 1 row of two glyphs, 1 that the font lacks and 1 JPEG.
void FontImportTest::bitmapFontsGiveStoredPngs() {
    QFETCH(QString, font);
    QFETCH(QStringList, options);
    QFETCH(int, strike);
    testing::Workspace workspace;
    const QString list = workspace.write("emoji-test.txt", smallTestFile);
    const QString out = workspace.path("emoji");
    const Run run = batch(
        QStringList{"import", list, "--font", "goog=" + testing::testFont(font), "--out", out} +
        options);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QString pictures = out + "/pictures/Goog/";
    // The names are the code points in lower-case hex joined by hyphens, and U+FE0F stays in the
    // name: U+2764 U+FE0F gives 2764-fe0f.png.
    QCOMPARE(folderEntries(pictures),
             QStringList({"1f468-200d-1f469.png", "1f600.png", "2764-fe0f.png"}));
    const QString size = QString::number(strike);
    // Each picture is paired with the reference file of its glyph at the expected strike, for
    // example grin-32.png for the row with --size 40.
    for (auto [file, glyph] : {std::pair{"1f600.png", "grin"}, std::pair{"2764-fe0f.png", "heart"},
                               std::pair{"1f468-200d-1f469.png", "family"}}) {
        QCOMPARE(
            testing::readFile(pictures + file),
            testing::readFile(testing::testFont(QString::fromLatin1(glyph) + '-' + size + ".png")));
    }
    const QString chart = out + "/chart.csv";
    // The cells after the code are the seven vendors in the chart's order, with Goog second. An
    // empty Goog cell stands for a picture stored under the name of the row's code, so a picture
    // that was found leaves no text in the chart.
    QCOMPARE(chartLineOf(chart, "U+1F600"), QByteArray("1;U+1F600;;;;;;;;grinning face"));
    // A dash marks a row for which the given font had no picture. The other vendors got no font,
    // and their cells stay empty although no picture of theirs exists.
    QCOMPARE(chartLineOf(chart, "U+1F4A9"), QByteArray("4;U+1F4A9;;\xE2\x80\x94;;;;;;pile of poo"));
    QCOMPARE(chartLineOf(chart, "U+1F602"),
             QByteArray("5;U+1F602;;\xE2\x80\x94;;;;;;face with tears of joy"));
    // One call of arg fills both places marked %1, because QString::arg replaces each occurrence
    // of the lowest marker. The conversion to UTF-8 is needed for the multiplication sign, since
    // standard error is compared as bytes.
    QVERIFY2(run.err.contains(
                 QString(QStringLiteral(" (PNG bitmaps, %1 \u00d7 %1): 3 pictures; 1 rows drawn as "
                                        "more than one glyph; 1 not in the font; 1 a bitmap "
                                        "that is not PNG\n"))
                     .arg(strike)
                     .toUtf8()),
             run.err.constData());
    // The total counts the rows of the list, not the pictures: 6 emoji are imported although only
    // 3 have a Goog picture.
    QVERIFY(run.err.contains("Imported 6 emoji: Appl 0 pictures, Goog 3, FB 0"));
}

// The second face of the collection holds COLR layers, which the import has to draw itself. There
// are no stored bytes to compare with here, so the picture is decoded and checked at three points:
// the lower layer alone, the overlap and the upper layer alone.
void FontImportTest::layeredFontsAreDrawnWithStraightAlpha() {
    testing::Workspace workspace;
    const QString list = workspace.write("emoji-test.txt", smallTestFile);
    const QString out = workspace.path("emoji");
    const Run run =
        batch({"import", list, "--font", "Twtr=" + testing::testFont("collection.ttc#1"), "--size",
               "50", "--out", out});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // The four counts again add up to the six rows: 3 + 1 + 1 + 1. The last one is the heart,
    // which the font has as a glyph but without any colour layers.
    QVERIFY2(run.err.contains("Twtr from collection.ttc (COLR layers drawn 50 px high): 3 "
                              "pictures; 1 rows drawn as more than one glyph; 1 not in the font; "
                              "1 a glyph without a colour picture\n"),
             run.err.constData());
    // The heart has no layers; the pile of poo has.
    QCOMPARE(folderEntries(out + "/pictures/Twtr"),
             QStringList({"1f468-200d-1f469.png", "1f4a9.png", "1f600.png"}));
    QImage drawn;
    QVERIFY(drawn.load(out + "/pictures/Twtr/1f600.png", "PNG"));
    QVERIFY(drawn.hasAlphaChannel());
    // Red from 100 to 600 units, half-transparent blue from 400 to 900 over it, 50 px to the
    // 1000-unit em: 40 px wide, 40 high.
    QCOMPARE(drawn.size(), QSize(40, 40));
    // ARGB32 holds the colour channels without the alpha multiplied into them. If the import saved
    // multiplied values as though they were straight, the point with only blue would read about
    // 128 in blue instead of 255.
    drawn.convertTo(QImage::Format_ARGB32);
    // Each channel may be off by 2, which leaves room for rounding in the blending while still
    // telling straight alpha from multiplied alpha.
    const auto near = [](QRgb got, QRgb expected) {
        return qAbs(qRed(got) - qRed(expected)) <= 2 && qAbs(qGreen(got) - qGreen(expected)) <= 2 &&
               qAbs(qBlue(got) - qBlue(expected)) <= 2 && qAbs(qAlpha(got) - qAlpha(expected)) <= 2;
    };
    // At 50 px to 1000 units a pixel is 20 units wide, and the picture begins at 100 units. So x =
    // 3 lies near 160 units, in the red alone, x = 20 near 500, where both layers lie, and x = 37
    // near 840, in the blue alone.
    const int middle = drawn.height() / 2;
    QVERIFY(near(drawn.pixel(3, middle), qRgba(255, 0, 0, 255)));
    // Half-transparent blue over opaque red leaves about half of each colour, and the result is
    // opaque, because the layer below it is.
    QVERIFY(near(drawn.pixel(20, middle), qRgba(127, 0, 128, 255)));
    // Where only the half-transparent blue lies, the colour is whole and the alpha half.
    QVERIFY(near(drawn.pixel(37, middle), qRgba(0, 0, 255, 128)));
}

// paints.ttf is the COLR version 1 font of tests/fonts/colr_paint_font.py.
void FontImportTest::paintGraphsAreDrawnWithStraightAlpha() {
    // Here the size is the em in pixels. The summary says so too: "px to the em" for paint graphs,
    // where the layered font's line says "px high".
    testing::Workspace workspace;
    const QString list = workspace.write("emoji-test.txt", smallTestFile);
    const QString out = workspace.path("emoji");
    const Run run = batch({"import", list, "--font", "Wind=" + testing::testFont("paints.ttf"),
                           "--size", "100", "--out", out});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // The font has no ligature for the couple, nor the pile of poo and tears of joy.
    QVERIFY2(run.err.contains("Wind from paints.ttf (COLR v1 drawn 100 px to the em): 2 "
                              "pictures; 2 rows drawn as more than one glyph; 2 not in the "
                              "font\n"),
             run.err.constData());
    QCOMPARE(folderEntries(out + "/pictures/Wind"), QStringList({"1f600.png", "2764-fe0f.png"}));
    QImage drawn;
    QVERIFY(drawn.load(out + "/pictures/Wind/1f600.png", "PNG"));
    QVERIFY(drawn.hasAlphaChannel());
    // The clip box, 1000 units square: red, and blue at half alpha over its left half.
    QCOMPARE(drawn.size(), QSize(100, 100));
    drawn.convertTo(QImage::Format_ARGB32);
    // x = 70 lies in the right half, which the blue does not reach, so the red must be exact. No
    // tolerance is needed where nothing is blended.
    QCOMPARE(drawn.pixel(70, 50), qRgba(255, 0, 0, 255));
    // x = 20 lies in the left half, where blue at half alpha covers the red. Red falls to about
    // 128, and the alpha must stay 255 because the red below is opaque.
    const QRgb mixed = drawn.pixel(20, 50);
    QVERIFY2(qAbs(qRed(mixed) - 128) <= 2 && qBlue(mixed) >= 126 && qAlpha(mixed) == 255,
             qPrintable(QString::number(mixed, 16)));
}

// The same font as in the test before draws its sound glyphs, but three added rows reach glyphs
// whose paint graphs must be refused. One such glyph is enough to fail the import, and all three
// have to be reported by a single run, so the import may not stop at the first.
void FontImportTest::badPaintGraphsWriteNothing() {
    testing::Workspace workspace;
    const QString list = workspace.write(
        "emoji-test.txt", QByteArray(smallTestFile) +
                              "1F501 ; fully-qualified # x E0.6 repeat button\n"
                              "1F502 ; fully-qualified # x E0.6 repeat single button\n"
                              "1F503 ; fully-qualified # x E0.6 clockwise arrows\n");
    const Run run = batch({"import", list, "--font", "Wind=" + testing::testFont("paints.ttf"),
                           "--out", workspace.path("emoji")});
    // Exit code 1 stands for input that was refused. Wrong arguments end with 2, as the tests of
    // the arguments further down expect.
    QCOMPARE(run.exitCode, 1);
    // Each refused graph is named by its row and glyph.
    const QString font =
        QStringLiteral("The Wind font \"%1\"").arg(testing::testFont("paints.ttf"));
    for (const char* said : {"line 8, \u2116 7: %1, glyph 20: it refers to itself",
                             "line 9, \u2116 8: %1, glyph 24: it nests its paints deeper than 64 "
                             "levels",
                             "line 10, \u2116 9: %1, glyph 57: it takes more than 10000 paints"}) {
        QVERIFY2(run.err.contains(QString::fromUtf8(said).arg(font).toUtf8()), run.err.constData());
    }
    // The list is the one entry left, so no output folder was made, although other rows of the
    // same font could be drawn.
    QCOMPARE(folderEntries(workspace.root()), QStringList{"emoji-test.txt"});
}

// An empty "whole" marks the row whose files have no single font to be compared with. The test
// then takes a branch of its own.
void FontImportTest::webAndSplitFontsDrawAsTheWholeFont_data() {
    QTest::addColumn<QStringList>("files");  // one vendor's, in the order given
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("from");  // the summary line's start
    QTest::newRow("COLR layers as WOFF")
        << QStringList{"layers.woff"} << "layers.ttf"
        << "Goog from layers.woff (COLR layers drawn 72 px high): ";
    QTest::newRow("COLR layers as WOFF2")
        << QStringList{"layers.woff2"} << "layers.ttf"
        << "Goog from layers.woff2 (COLR layers drawn 72 px high): ";
    QTest::newRow("COLR version 1 as WOFF2")
        << QStringList{"paints.woff2"} << "paints.ttf"
        << "Goog from paints.woff2 (COLR v1 drawn 72 px to the em): ";
    // The two orders must give the same pictures, which shows that a row missing from one file is
    // looked up in the other. Only the names in the summary follow the order given.
    QTest::newRow("split in two files")
        << QStringList{"split-1.ttf", "split-2.ttf"} << "layers.ttf"
        << "Goog from split-1.ttf and split-2.ttf (COLR layers drawn 72 px high): ";
    QTest::newRow("split in two files, given the other way")
        << QStringList{"split-2.ttf", "split-1.ttf"} << "layers.ttf"
        << "Goog from split-2.ttf and split-1.ttf (COLR layers drawn 72 px high): ";
    // With files of different forms the summary cannot share one description, so each file carries
    // its own in brackets and a comma stands between them.
    QTest::newRow("one file of each form")
        << QStringList{"split-2.ttf", "strikes.ttf"} << ""
        << "Goog from split-2.ttf (COLR layers drawn 72 px high), strikes.ttf (PNG bitmaps, 64 "
           "\u00d7 64): ";
}

// A web font is the font it packs, and a font split in files is the whole font: the same chart,
// the same pictures byte for byte, the same counts; each row drawn by the first file that has
// it as one glyph with a picture.
void FontImportTest::webAndSplitFontsDrawAsTheWholeFont() {
    QFETCH(QStringList, files);
    QFETCH(QString, whole);
    QFETCH(QString, from);
    testing::Workspace workspace;
    const QString list = workspace.write("emoji-test.txt", smallTestFile);
    QStringList options{"import", list, "--out", workspace.path("given")};
    // Each file becomes a --font option of its own with the same vendor. Their order on the
    // command line is the order in which the files are asked for a glyph.
    for (const QString& file : files)
        options << "--font"
                << "Goog=" + testing::testFont(file);
    const Run given = batch(options);
    QVERIFY2(given.exitCode == 0, given.err.constData());
    const QString pictures = workspace.path("given/pictures/Goog/");
    if (whole.isEmpty()) {
        // The grin is drawn from the layers of the second file alone, the rest stored.
        QCOMPARE(folderEntries(pictures),
                 (QStringList{"1f468-200d-1f469.png", "1f4a9.png", "1f600.png", "2764-fe0f.png"}));
        QCOMPARE(testing::readFile(pictures + "2764-fe0f.png"),
                 testing::readFile(testing::testFont("heart-64.png")));
        QVERIFY(!QImage(pictures + "1f600.png").isNull());
        QVERIFY2(given.err.contains(from.toUtf8() + "4 pictures; 1 rows drawn as more than one "
                                                    "glyph; 1 not in the font\n"),
                 given.err.constData());
        return;
    }
    // The reference is a second import of the same list with the unsplit, unpacked font, into a
    // folder beside the first. Nothing about the pictures is written down in the test, so the font
    // can change without it.
    const Run alone = batch({"import", list, "--font", "Goog=" + testing::testFont(whole), "--out",
                             workspace.path("whole")});
    QVERIFY2(alone.exitCode == 0, alone.err.constData());
    QCOMPARE(testing::readFile(workspace.path("given/chart.csv")),
             testing::readFile(workspace.path("whole/chart.csv")));
    const QString wholePictures = workspace.path("whole/pictures/Goog/");
    QCOMPARE(folderEntries(pictures), folderEntries(wholePictures));
    // Without this, two imports that both drew nothing would agree and pass.
    QVERIFY(!folderEntries(pictures).isEmpty());
    for (const QString& name : folderEntries(pictures))
        QCOMPARE(testing::readFile(pictures + name), testing::readFile(wholePictures + name));
    // The two summary lines differ in the font's name, so only what follows "): " is compared.
    // From "Goog from layers.ttf (COLR layers drawn 72 px high): 3 pictures; ..." this keeps the
    // part from "3 pictures" to the end of the line.
    const QByteArray counts =
        alone.err.sliced(alone.err.indexOf("): ") + 3).split('\n').constFirst();
    QVERIFY2(given.err.contains(from.toUtf8() + counts + '\n'), given.err.constData());
}

// When a chart is imported rather than a list, the font may add a picture only where the cell is
// empty. A dash and a file name are both decisions already made in the chart, and neither is
// overruled.
void FontImportTest::fontsFillOnlyTheCellsLeftOpen() {
    testing::Workspace workspace;
    // A chart of this program's own form: a row with no Goog picture, one naming its own file,
    // one left for markup; its rows are kept as they stand.
    const QString chart =
        workspace.write("chart.csv",
                        "\xE2\x84\x96;Code;Appl;Goog;FB;Wind;Twtr;Joy;Sams;CLDR Short Name\n"
                        "7;U+1F600;;\xE2\x80\x94;;;;;;grinning face\n"
                        "8;U+2764 U+FE0F;;own heart.png;x.png;;;;;red heart\n"
                        "9;U+1F468 U+200D U+1F469;;;;;;;;couple\n"
                        "Total: 3 emoji\n");
    const QString out = workspace.path("emoji");
    const Run run = batch(
        {"import", chart, "--font", "Goog=" + testing::testFont("strikes.ttf"), "--out", out});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // Only the couple gets a file. The font has the grin and the heart too, but their cells hold a
    // dash and "own heart.png".
    QCOMPARE(folderEntries(out + "/pictures/Goog"), QStringList{"1f468-200d-1f469.png"});
    // The chart comes out byte for byte as it went in, with its own numbers 7 to 9 and its last
    // line. The filled row does not change either, because an empty cell already means the file
    // named after the code.
    QCOMPARE(testing::readFile(out + "/chart.csv"),
             QByteArray("\xE2\x84\x96;Code;Appl;Goog;FB;Wind;Twtr;Joy;Sams;CLDR Short Name\n"
                        "7;U+1F600;;\xE2\x80\x94;;;;;;grinning face\n"
                        "8;U+2764 U+FE0F;;own heart.png;x.png;;;;;red heart\n"
                        "9;U+1F468 U+200D U+1F469;;;;;;;;couple\n"
                        "Total: 3 emoji\n"));
    QVERIFY2(run.err.contains(": 3 emoji, a chart's rows as they stand\n"), run.err.constData());
}

// The side is rounded up to a whole pixel: 800 units at 72 px to the em are 57.6 px, so 58, and at
// 144 px they are 115.2 px, so 116.
void FontImportTest::svgGlyphsAreDrawnInTheFontsUnits_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("side");  // the grin's square of 800 units, at 1,000 to the em
    QTest::newRow("72 px to the em") << QStringList() << 58;
    QTest::newRow("144 px to the em") << QStringList{"--size", "144"} << 116;
}

// The grin's SVG document is its element "glyph1" alone, drawn by librsvg in the font's units,
// its box rounded out to whole pixels; the glyphs of no SVG document are counted by reason.
void FontImportTest::svgGlyphsAreDrawnInTheFontsUnits() {
    QFETCH(QStringList, options);
    QFETCH(int, side);
    testing::Workspace workspace;
    const QString list = workspace.write("emoji-test.txt", smallTestFile);
    const QString out = workspace.path("emoji");
    const Run run = batch(QStringList{"import", list, "--font",
                                      "Appl=" + testing::testFont("svg.ttf"), "--out", out} +
                          options);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // The row without options expects 72, the size used when --size is not given. The counts add
    // up to the six rows: 1 + 1 + 1 + 3.
    QVERIFY2(run.err.contains(QStringLiteral("Appl from svg.ttf (SVG glyphs drawn %1 px to the "
                                             "em): 1 pictures; 1 rows drawn as more than one "
                                             "glyph; 1 not in the font; 3 a glyph without a "
                                             "colour picture\n")
                                  .arg(options.isEmpty() ? 72 : 144)
                                  .toUtf8()),
             run.err.constData());
    QCOMPARE(folderEntries(out + "/pictures/Appl"), QStringList{"1f600.png"});
    const QImage grin(out + "/pictures/Appl/1f600.png");
    QCOMPARE(grin.size(), QSize(side, side));
    QCOMPARE(grin.pixelColor(side / 2, side / 2), QColor(Qt::red));
    // The corner pixel may be covered only in part, since the square does not fill its last pixel.
    // Its alpha is therefore left unchecked, but with straight alpha its red must still be whole.
    QCOMPARE(grin.pixelColor(0, 0).red(), 255);
}

// The page is imported twice, without and with the font, and the two results are compared. A
// picture that the page brings must be the same in both, and the font may only add files.
void FontImportTest::aPagesPicturesAreNeverReplaced() {
    testing::Workspace workspace;
    // Rows from U+1F5FA on: the page's row U+1F600 U+FE0F has a Goog picture, and the font
    // draws that code too.
    const QString page =
        workspace.write("page.html", testing::listPage({.first = 0x5FA, .rows = 12}));
    const QString alone = workspace.path("alone");
    const QString withFont = workspace.path("with-font");
    QCOMPARE(batch({"import", page, "--out", alone}).exitCode, 0);
    const Run run = batch(
        {"import", page, "--font", "Goog=" + testing::testFont("strikes.ttf"), "--out", withFont});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QStringList pagePictures = folderEntries(alone + "/pictures/Goog");
    QVERIFY(pagePictures.contains("1f600-fe0f.png"));
    // The page's picture must differ from the font's picture of the same emoji. If they were
    // equal, the comparison below would pass even when the font had replaced it.
    QVERIFY(testing::readFile(alone + "/pictures/Goog/1f600-fe0f.png") !=
            testing::readFile(testing::testFont("grin-64.png")));
    for (const QString& name : pagePictures) {
        QCOMPARE(testing::readFile(withFont + "/pictures/Goog/" + name),
                 testing::readFile(alone + "/pictures/Goog/" + name));
    }
    // Only a row without the page's picture can get the font's, its "—" becoming empty.
    const QList<QByteArray> before = testing::readFile(alone + "/chart.csv").split('\n');
    // Both charts come from the same page, so their rows stand on the same lines and can be
    // compared one by one.
    const QList<QByteArray> after = testing::readFile(withFont + "/chart.csv").split('\n');
    QCOMPARE(after.size(), before.size());
    qsizetype filled = 0;
    for (qsizetype line = 0; line < before.size(); ++line) {
        if (after[line] == before[line]) continue;
        QCOMPARE(before[line].split(';').value(3), QByteArray("â"));
        QCOMPARE(after[line].split(';').value(3), QByteArray());
        ++filled;
    }
    // Each cell that changed must have brought exactly one new file. A file without its row, or a
    // row without its file, would break the sum.
    QCOMPARE(folderEntries(withFont + "/pictures/Goog").size(), pagePictures.size() + filled);
}

// The names are taken inside the workspace, where the test makes the files before the run. The
// exception is none.ttf, which must be missing. The text after # is the number of a face, counted
// from 0, so #2 is already past the end of a collection of two.
void FontImportTest::badFontsWriteNothing_data() {
    QTest::addColumn<QString>("font");
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("not a font") << "emoji-test.txt" << QByteArray("is not a font");
    QTest::newRow("cut short") << "cut.ttf" << QByteArray("is cut short");
    QTest::newRow("face past the end")
        << "collection.ttc#2" << QByteArray("has 2 faces; #2 is past the end");
    QTest::newRow("no colour glyphs") << "plain.ttf" << QByteArray("has no colour glyphs");
    QTest::newRow("no such file") << "none.ttf" << QByteArray("does not exist");
    QTest::newRow("the highest face FreeType reads, of two")
        << "collection.ttc#65535" << QByteArray("has 2 faces; #65535 is past the end");
    QTest::newRow("a face FreeType would take for a named instance")
        << "collection.ttc#65536" << QByteArray("has no face #65536 that is read here");
    QTest::newRow("larger than fonts are")
        << "huge.ttf" << QByteArray("cannot be read: The file is larger than 256 MB");
    QTest::newRow("a folder") << "folder.ttf" << QByteArray("cannot be read: ");
}

// A good font is given for a second vendor beside the bad one. The run must still write nothing,
// so one bad font stops the whole import and not just its own vendor.
void FontImportTest::badFontsWriteNothing() {
    QFETCH(QString, font);
    QFETCH(QByteArray, said);
    testing::Workspace workspace;
    const QString list = workspace.write("emoji-test.txt", smallTestFile);
    workspace.write("cut.ttf", testing::readFile(testing::testFont("strikes.ttf")).first(2000));
    for (const QString& made : {QStringLiteral("collection.ttc"), QStringLiteral("plain.ttf")})
        QFile::copy(testing::testFont(made), workspace.path(made));
    // Holes, on a file system that has them: nothing of it is read.
    QFile huge(workspace.path("huge.ttf"));
    // One megabyte over the limit of 256 MB is enough to be refused. The size is set without
    // writing any data, so the test stays fast.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(257 * 1024 * 1024));
    huge.close();
    QDir(workspace.root()).mkdir("folder.ttf");
    // This is taken after the last file is made, so that any entry that differs later comes from
    // the run.
    const QStringList before = folderEntries(workspace.root());
    const QString fontPath = workspace.path(font);
    const Run run =
        batch({"import", list, "--font", "Goog=" + fontPath, "--font",
               "Appl=" + testing::testFont("strikes.ttf"), "--out", workspace.path("out")});
    QCOMPARE(run.exitCode, 1);
    // The message names the file without its face, so the part from # on is cut off: for
    // "collection.ttc#2" it must say "collection.ttc".
    QVERIFY2(run.err.contains("The font \"" + fontPath.section('#', 0, 0).toUtf8() + "\" " + said),
             run.err.constData());
    QCOMPARE(folderEntries(workspace.root()), before);
}

// The rows with --size 0 and 4097 give no font either, yet they expect the complaint about the
// range. The range must therefore be checked before the rule that a size needs a font.
void FontImportTest::wrongArguments_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("no vendor") << QStringList{"--font", "a.ttf"}
                               << QByteArray("does not begin with a vendor");
    QTest::newRow("unknown vendor")
        << QStringList{"--font", "Nope=a.ttf"} << QByteArray("does not begin with a vendor");
    QTest::newRow("no file") << QStringList{"--font", "Goog=#1"} << QByteArray("names no file");
    QTest::newRow("size 0") << QStringList{"--size", "0"} << QByteArray("--size must be");
    QTest::newRow("size over the limit")
        << QStringList{"--size", "4097"} << QByteArray("from 1 to 4096");
    QTest::newRow("size without a font")
        << QStringList{"--size", "40"} << QByteArray("--size is given without --font or --svg");
}

// The list named here is never made in the workspace, so the arguments have to be judged before
// the files are looked for. Exit code 2 and an empty workspace show that the run stopped there.
void FontImportTest::wrongArguments() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, said);
    testing::Workspace workspace;
    const Run run =
        batch(QStringList{"import", "emoji-test.txt", "--out", workspace.path("out")} + options);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(said), run.err.constData());
    QCOMPARE(folderEntries(workspace.root()), QStringList());
}

// Face 65,535 is the last that FreeType reads as a plain face; past it, it would read the high
// bits as a named instance of another face, where HarfBuzz shapes with the face asked for.
void FontImportTest::facesUpTo65535OfALargerCollection() {
    testing::Workspace workspace;
    const QString faces = workspace.path("faces.ttc");
    testing::runPython({testing::sourcePath("tests/fonts/hostile_fonts.py"), "faces", faces});
    const QString list = workspace.write("emoji-test.txt", smallTestFile);
    const Run last =
        batch({"import", list, "--font", "Twtr=" + faces + "#65535", "--out", workspace.path("a")});
    QVERIFY2(last.exitCode == 0, last.err.constData());
    QVERIFY2(last.err.contains("Twtr from faces.ttc (COLR layers drawn 72 px high): 3 pictures"),
             last.err.constData());
    // The second run writes to a folder of its own, so that the check for its absence is not
    // confused by what the first run left.
    const Run past =
        batch({"import", list, "--font", "Twtr=" + faces + "#65536", "--out", workspace.path("b")});
    QCOMPARE(past.exitCode, 1);
    QVERIFY2(past.err.contains("has no face #65536 that is read here"), past.err.constData());
    QVERIFY(!QFileInfo::exists(workspace.path("b")));
}

void FontImportTest::anOutputThatIsAnInputIsAWrongArgument_data() {
    QTest::addColumn<QString>("out");
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("the list") << "emoji-test.txt" << QByteArray("is the list");
    QTest::newRow("the font") << "strikes.ttf" << QByteArray("is the Goog font");
}

// Before anything is read or written: the input stays as it was.
void FontImportTest::anOutputThatIsAnInputIsAWrongArgument() {
    QFETCH(QString, out);
    QFETCH(QByteArray, said);
    testing::Workspace workspace;
    const QString list = workspace.write("emoji-test.txt", smallTestFile);
    QFile::copy(testing::testFont("strikes.ttf"), workspace.path("strikes.ttf"));
    const QStringList before = folderEntries(workspace.root());
    const Run run = batch({"import", list, "--font", "Goog=" + workspace.path("strikes.ttf"),
                           "--out", workspace.path(out)});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(said), run.err.constData());
    QCOMPARE(folderEntries(workspace.root()), before);
    // The list of names alone would not show an input that was overwritten in place, so the bytes
    // of the list are compared as well.
    QCOMPARE(testing::readFile(list), smallTestFile);
}

// Every fully-qualified sequence that the font draws as one glyph gets that glyph's PNG exactly,
// as fontTools reads it from the font after hb-shape's shaping; generate then makes a record of
// each with those bytes.
void FontImportTest::realFontGivesEveryGlyphsPngExactly() {
    if (!QFile::exists(notoFont) || !QFile::exists(unicodeTestFile))
        QSKIP("fonts-noto-color-emoji and unicode-data are not installed");
    testing::Workspace workspace;
    const QString out = workspace.path("emoji");
    const Run run = batch({"import", unicodeTestFile, "--font", "Goog=" + notoFont, "--out", out});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QString expected = workspace.path("expected");
    testing::runPython(
        {testing::sourcePath("bench/peers/font_pictures.py"), notoFont, unicodeTestFile, expected});
    const QStringList names = folderEntries(expected);
    // Should the Python tool find nothing, an import that found nothing would match it. The lower
    // limit rules that out.
    QVERIFY(names.size() > 3000);
    QCOMPARE(folderEntries(out + "/pictures/Goog"), names);
    QHash<QString, QByteArray> hashes;
    for (const QString& name : names) {
        const QByteArray picture = testing::readFile(expected + '/' + name);
        QCOMPARE(testing::readFile(out + "/pictures/Goog/" + name), picture);
        // The key is the file name without ".png", so "1f600.png" is kept as "1f600". This is the
        // form in which the codes of the records are rebuilt below.
        hashes.insert(name.chopped(4),
                      QCryptographicHash::hash(picture, QCryptographicHash::Sha256).toHex());
    }
    const Run generated =
        batch({"generate", "--chart", out + "/chart.csv", "--pictures", out + "/pictures",
               "--markup", "--vendor", "Goog", "--out", workspace.path("goog.cds"), "--quiet"});
    QVERIFY2(generated.exitCode == 0, generated.err.constData());
    const Run dumped = batch({"dump", workspace.path("goog.cds")});
    QList<QByteArray> records = dumped.out.trimmed().split('\n');
    // The first line that dump prints is a heading and not a record.
    records.removeFirst();
    QCOMPARE(records.size(), names.size());
    for (const QByteArray& record : records) {
        const QList<QByteArray> fields = record.split('\t');
        // "U+0023 U+FE0F U+20E3" names the file "23-fe0f-20e3.png".
        QStringList points;
        // Going through a number drops the leading zeros and the capitals: "U+0023" becomes 0x23
        // and then "23", as in the file names.
        for (const QByteArray& point : fields.value(1).split(' '))
            points.append(QString::number(point.mid(2).toUInt(nullptr, 16), 16));
        const QString code = points.join(u'-');
        // In the dump the fifth column stands for the picture as the hex of its SHA-256, so the
        // bytes can be compared without taking them out of the packet.
        QCOMPARE(fields.value(4), hashes.value(code));
    }
}

// The guiless main starts only a QCoreApplication, so no display is needed. QImage, which the
// tests use to decode pictures, works without a GUI application.
QTEST_GUILESS_MAIN(FontImportTest)
#include "tst_font_import.moc"
