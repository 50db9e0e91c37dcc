// zephrane-batch's sets at one size and sprite sheets, run as a user runs them: the sizes the
// pictures get, the sheet's cells holding their records' pictures where the index says, sizes
// refused, and the sheet and its index written together or not at all.

#include "batch_runner.h"
#include "fixtures.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTest>

using namespace zephrane;

namespace {

using testing::batch;
using testing::Run;
using testing::RunLimits;

// Builds the argument list of a generate run over the example chart and pictures. What is in more
// goes last, so callers append options such as --size without repeating the rest; out may hold
// {vendor} when the vendor is "all".
QStringList generateExample(const QString& vendor, const QString& out,
                            const QStringList& more = {}) {
    return QStringList{"generate",
                       "--chart",
                       testing::sourcePath("examples/emoji-chart.csv"),
                       "--pictures",
                       testing::sourcePath("examples/pictures"),
                       "--markup",
                       "--vendor",
                       vendor,
                       "--out",
                       out} +
           more;
}

// The pictures of a data-packet file, in record order, as extract writes them (records are
// numbered by their rows, and some rows have none).
QList<QImage> picturesOf(const testing::Workspace& workspace, const QString& file) {
    // The folder is named after the file, so set.cds unpacks into set.cds.pictures, a path
    // generatesASetAtOneSize also reads directly. Files of different names can therefore be
    // unpacked in one workspace without mixing.
    const QString folder = workspace.path(QFileInfo(file).fileName() + ".pictures");
    const Run extracted = batch({"extract", file, folder});
    // QCOMPARE and QVERIFY leave the function with a bare return, which a function returning a
    // list cannot have, so a failed extract aborts the whole test program instead.
    if (extracted.exitCode != 0) qFatal("extract failed: %s", extracted.err.constData());
    QStringList names = QDir(folder).entryList(QDir::Files);
    // Sorted by the number before the first dot: by name, 10.png would come before 2.png and the
    // pictures would no longer line up with the records of a sheet's index.
    std::sort(names.begin(), names.end(), [](const QString& one, const QString& other) {
        return one.section(u'.', 0, 0).toInt() < other.section(u'.', 0, 0).toInt();
    });
    QList<QImage> pictures;
    // One pixel format for all, because a palette picture and an RGBA one would not compare equal
    // as QImages even when they look the same. A file that cannot be decoded stays in the list as
    // a null image, so it fails the caller's comparison of sizes instead of shortening the list.
    for (const QString& name : names)
        pictures.append(QImage(folder + u'/' + name).convertToFormat(QImage::Format_RGBA8888));
    return pictures;
}

}  // namespace

// Each test makes its own workspace and shares nothing through the class, so the tests can run
// singly or in any order. They drive the program through batch, then judge its exit code, its
// messages and the files it leaves. A test with a _data partner runs once for each row of it,
// fetching the columns by name. Where right output is hard to state in numbers, it is compared
// with another run's: a set made without --size, a set generated at the sheet's size, or a sheet
// drawn on all cores.
class SizesAndSheetsTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test finds tests as private slots and pairs a _data function with its test by name alone;
    // renaming just one of the two breaks the pair.
    void generatesASetAtOneSize_data();
    void generatesASetAtOneSize();
    void keepsPicturesOfTheirSizeByteForByte_data();
    void keepsPicturesOfTheirSizeByteForByte();
    void refusesWrongSizes_data();
    void refusesWrongSizes();
    void drawsTheSheetItsIndexDescribes();
    void drawsTheSameSheetOnOneCore();
    void refusesASheetThatWouldNotFit_data();
    void refusesASheetThatWouldNotFit();
    void writesTheSheetAndItsIndexTogetherOrNotAtAll();
};

void SizesAndSheetsTest::generatesASetAtOneSize_data() {
    QTest::addColumn<QString>("vendor");
    // A list rather than a number, so that a row can carry --size-up along with the size.
    QTest::addColumn<QStringList>("size");
    QTest::addColumn<QSize>("expected");
    // The example's vendors are palette, RGBA, RGB and grey pictures of 72 pixels.
    for (const char* vendor : {"Appl", "Goog", "FB", "Wind"}) {
        QTest::newRow(vendor) << vendor << QStringList{"--size", "32"} << QSize(32, 32);
    }
    // 100 is more than the pictures' 72 pixels, so this row needs --size-up; without it a larger
    // size leaves them as they are, which keepsPicturesOfTheirSizeByteForByte checks with 4096.
    QTest::newRow("scaled up") << "Goog" << QStringList{"--size", "100", "--size-up"}
                               << QSize(100, 100);
}

void SizesAndSheetsTest::generatesASetAtOneSize() {
    QFETCH(QString, vendor);
    QFETCH(QStringList, size);
    QFETCH(QSize, expected);
    testing::Workspace workspace;
    const Run run = batch(generateExample(vendor, workspace.path("set.cds"), size));
    QCOMPARE(run.exitCode, 0);
    const QList<QImage> pictures = picturesOf(workspace, workspace.path("set.cds"));
    // Without a lower bound on the count, an extract that wrote no pictures would pass the loop
    // below without comparing anything.
    QVERIFY(pictures.size() > 30);
    for (const QImage& picture : pictures)
        QCOMPARE(picture.size(), expected);
    // Scaled pictures are written as PNG: RGBA, or a palette where that is smaller.
    const QByteArray first = testing::readFile(workspace.path("set.cds.pictures/1.png"));
    // Checked before the byte below is read, so an empty or foreign file ends the test here.
    QVERIFY(first.startsWith("\x89PNG"));
    // Byte 25 is the PNG colour type: 8 bytes of signature, 4 of length, 4 of chunk type, 4 each
    // of width and height and 1 of bit depth come before it. 6 is RGBA and 3 a palette.
    QVERIFY(first.at(25) == 6 || first.at(25) == 3);
}

void SizesAndSheetsTest::keepsPicturesOfTheirSizeByteForByte_data() {
    QTest::addColumn<QStringList>("size");
    QTest::newRow("their own size") << QStringList{"--size", "72"};
    // 4096 is the largest size accepted, so this row also covers the upper end of the range that
    // refusesWrongSizes_data steps over with 4097.
    QTest::newRow("larger, without --size-up") << QStringList{"--size", "4096"};
}

void SizesAndSheetsTest::keepsPicturesOfTheirSizeByteForByte() {
    QFETCH(QStringList, size);
    testing::Workspace workspace;
    // One run writes a file for each vendor, its name put in place of {vendor}. This run without a
    // size is the reference; the second differs only in its file names and the size options.
    QCOMPARE(batch(generateExample("all", workspace.path("{vendor}.cds"))).exitCode, 0);
    QCOMPARE(batch(generateExample("all", workspace.path("{vendor}-sized.cds"), size)).exitCode, 0);
    for (const char* vendor : {"Appl", "Goog", "FB", "Wind", "Twtr", "Joy", "Sams"}) {
        // Whole files are compared, so a picture decoded and encoded again would fail here even if
        // its pixels stayed the same.
        QCOMPARE(testing::readFile(workspace.path(QStringLiteral("%1-sized.cds").arg(vendor))),
                 testing::readFile(workspace.path(QStringLiteral("%1.cds").arg(vendor))));
    }
}

void SizesAndSheetsTest::refusesWrongSizes_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // The file names in these rows are bare because no workspace exists yet when the rows are
    // built; refusesWrongSizes moves them into its own.
    const QStringList generate = generateExample("Goog", "out.cds");
    const QString size = QStringLiteral("--size must be a number of pixels from 1 to 4096");
    // 0 and 4097 lie just outside the range at either end; the row with 32px has a valid number
    // followed by letters, which must not pass as 32.
    QTest::newRow("generate, 0") << generate + QStringList{"--size", "0"} << size;
    QTest::newRow("generate, negative") << generate + QStringList{"--size", "-3"} << size;
    QTest::newRow("generate, over 4096") << generate + QStringList{"--size", "4097"} << size;
    QTest::newRow("generate, not a number") << generate + QStringList{"--size", "32px"} << size;
    QTest::newRow("generate, --size-up alone")
        << generate + QStringList{"--size-up"} << QStringLiteral("--size-up needs --size");
    // Has everything but a size, so the first row uses it as it is and the later ones append the
    // option under test.
    const QStringList sheet = {"sheet", "set.cds", "--out", "sheet.png"};
    QTest::newRow("sheet without a size") << sheet << QStringLiteral("--size is missing");
    QTest::newRow("sheet, 0") << sheet + QStringList{"--size", "0"} << size;
    QTest::newRow("sheet, over 4096") << sheet + QStringList{"--size", "5000"} << size;
    // 0 is a valid gap, unlike a size or a largest side of 0, so the nearest wrong value is -1.
    QTest::newRow("sheet, a negative gap")
        << sheet + QStringList{"--size", "32", "--gap", "-1"}
        << QStringLiteral("--gap must be a number of pixels from 0 to 4096");
    QTest::newRow("sheet, --max-side 0")
        << sheet + QStringList{"--size", "32", "--max-side", "0"}
        << QStringLiteral("--max-side must be a number of pixels from 1 to 4096");
    QTest::newRow("sheet, --max-side over the picture limit")
        << sheet + QStringList{"--size", "32", "--max-side", "8192"}
        << QStringLiteral("--max-side must be a number of pixels from 1 to 4096");
    // Written out in full, as are the two rows below, because the shared list already holds an
    // --out of its own.
    QTest::newRow("sheet, not a .png")
        << QStringList{"sheet", "set.cds", "--size", "32", "--out", "sheet.gif"}
        << QStringLiteral("--out must name a .png file");
    QTest::newRow("sheet to standard output")
        << QStringList{"sheet", "set.cds", "--size", "32", "--out", "-"}
        << QStringLiteral("--out is \"-\"");
    // Input and output are the same file. The name ends in .png, so the rule tested two rows above
    // cannot be what refuses it.
    QTest::newRow("sheet over its input")
        << QStringList{"sheet", "set.png", "--size", "32", "--out", "set.png"}
        << QStringLiteral("the data-packet file");
}

// Wrong arguments exit with 2, say what is wrong with the usage, and write nothing.
void SizesAndSheetsTest::refusesWrongSizes() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    testing::Workspace workspace;
    // The input of the row that writes over its input. It exists in every row, which is why it is
    // the one file expected at the end.
    workspace.write("set.png", "");
    // Changes the fetched copy, not the row. Only names of files to be read or written are moved:
    // the command "sheet" lacks the dot of "sheet.", and "-" matches neither form, so both stay as
    // they are.
    for (QString& argument : arguments) {
        if (argument.endsWith(u".cds") || argument.startsWith(u"sheet."))
            argument = workspace.path(argument);
        else if (argument == u"set.png")
            argument = workspace.path(argument);
    }
    const Run run = batch(arguments);
    // 2 stands for a wrong request; work that fails on its files exits with 1, as the last test
    // here expects. set.cds is never made, so a sheet row can only get 2 if its arguments are
    // judged before that file is missed.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    QVERIFY(run.err.contains("Usage: zephrane-batch"));
    QCOMPARE(QDir(workspace.root()).entryList(QDir::Files), QStringList{"set.png"});
}

// Every cell holds its record's picture, at the set's size, exactly where the index says; the
// rest of the sheet is transparent.
void SizesAndSheetsTest::drawsTheSheetItsIndexDescribes() {
    testing::Workspace workspace;
    QCOMPARE(batch(generateExample("Goog", workspace.path("set.cds"))).exitCode, 0);
    // The same set scaled by generate is the reference for the cells: the sheet is made from the
    // 72-pixel set, so both commands must scale to identical pixels.
    QCOMPARE(
        batch(generateExample("Goog", workspace.path("set-32.cds"), {"--size", "32"})).exitCode, 0);
    const Run run = batch({"sheet", workspace.path("set.cds"), "--size", "32", "--gap", "2",
                           "--out", workspace.path("sheet.png")});
    QCOMPARE(run.exitCode, 0);
    // 44 records need 7 columns, as 6 × 6 is 36 and 7 × 7 is 49. Each cell takes 32 pixels and a
    // gap of 2 on either side, 36 in all, and 7 × 36 is 252. The whole of the error output is
    // compared, so an extra warning fails the test too.
    QCOMPARE(run.err, QByteArray("Sheet of 44 records in 7 \xC3\x97 7 cells of 32 pixels: 252 "
                                 "\xC3\x97 252 pixels\n"));
    // Brought to the format picturesOf uses, so that the cells cut from it can be compared with
    // its pictures.
    const QImage sheet =
        QImage(workspace.path("sheet.png")).convertToFormat(QImage::Format_RGBA8888);
    QCOMPARE(sheet.size(), QSize(252, 252));
    const QJsonObject index =
        QJsonDocument::fromJson(testing::readFile(workspace.path("sheet.json"))).object();
    QCOMPARE(index.value("image").toString(), QStringLiteral("sheet.png"));
    const QJsonArray records = index.value("records").toArray();
    const QList<QImage> pictures = picturesOf(workspace, workspace.path("set-32.cds"));
    // The loop below uses one index for both lists, so their lengths must agree before it starts.
    QCOMPARE(records.size(), pictures.size());
    // A copy to wipe: painting on it detaches it, and the sheet itself stays whole for cutting out
    // the cells.
    QImage uncovered = sheet;
    QPainter clearing(&uncovered);
    // Source replaces pixels. Under the default mode, filling with a transparent colour would
    // change nothing and every picture would be counted as stray below.
    clearing.setCompositionMode(QPainter::CompositionMode_Source);
    for (qsizetype at = 0; at < records.size(); ++at) {
        const QJsonObject record = records[at].toObject();
        QCOMPARE(record.value("column").toInt(), int(at % 7));
        QCOMPARE(record.value("row").toInt(), int(at / 7));
        const QRect box(record.value("x").toInt(), record.value("y").toInt(),
                        record.value("width").toInt(), record.value("height").toInt());
        // Cells follow each other every 36 pixels and the picture starts 2 in. Record 8, counted
        // from 0, is in column 1 and row 1, so its box starts at 38, 38.
        QCOMPARE(box, QRect(int(at % 7) * 36 + 2, int(at / 7) * 36 + 2, 32, 32));
        QCOMPARE(sheet.copy(box), pictures[at]);
        clearing.fillRect(box, Qt::transparent);
    }
    // The index also carries the record's own fields; the first record stands for the rest.
    QCOMPARE(records[0].toObject().value("Code").toString(), QStringLiteral("U+1F600"));
    QCOMPARE(records[0].toObject().value("Name").toString(), QStringLiteral("grinning face"));
    // Painting must be over before the image's pixels are read.
    clearing.end();
    // What is left after wiping the boxes is the gaps and the 5 cells of the 49 that have no
    // record. One pixel there that is not fully transparent fails the test.
    int outsideBoxes = 0;
    for (int y = 0; y < uncovered.height(); ++y) {
        for (int x = 0; x < uncovered.width(); ++x)
            outsideBoxes += qAlpha(uncovered.pixel(x, y)) != 0;
    }
    QCOMPARE(outsideBoxes, 0);
}

// The cells are drawn side by side on every core, each by itself: on one core the sheet and its
// index are the same, byte for byte.
void SizesAndSheetsTest::drawsTheSameSheetOnOneCore() {
    testing::Workspace workspace;
    QCOMPARE(batch(generateExample("Goog", workspace.path("set.cds"))).exitCode, 0);
    // Filled in the order of the runs: 0 and 1 are the sheet and index drawn on all cores, 2 and 3
    // those drawn on one.
    QByteArrayList written;
    for (const bool oneCore : {false, true}) {
        const QString sheet = workspace.path(oneCore ? "one.png" : "all.png");
        RunLimits limits;
        limits.oneCore = oneCore;
        const Run run =
            batch({"sheet", workspace.path("set.cds"), "--size", "24", "--out", sheet}, limits);
        QCOMPARE(run.exitCode, 0);
        written.append(testing::readFile(sheet));
        // The index names its sheet, so the two differ in that name by design. It is made the same
        // before comparing; on the first pass there is nothing to replace. Chopping 4 characters
        // takes off ".png".
        written.append(testing::readFile(sheet.chopped(4) + ".json").replace("one.png", "all.png"));
    }
    QCOMPARE(written[2], written[0]);
    QCOMPARE(written[3], written[1]);
}

void SizesAndSheetsTest::refusesASheetThatWouldNotFit_data() {
    QTest::addColumn<QStringList>("size");
    QTest::addColumn<QString>("message");
    // With the default gap of 1 a cell takes 602 pixels, and 7 × 602 is 4,214. The size offered
    // instead comes from 4,096 / 7, rounded down to 585, less the two gaps: 583. At 584 the side
    // would be 4,102.
    QTest::newRow("over the picture limit")
        << QStringList{"--size", "600"}
        << QStringLiteral(
               "A sheet of 44 pictures in 7 \u00D7 7 cells of 600 pixels with a gap of "
               "1 would be 4,214 \u00D7 4,214 pixels, over the largest side of 4,096: "
               "cells of at most 583 pixels fit");
    // 7 cells of 34 pixels make 238, over 100. 100 / 7 rounds down to 14, and less the two gaps
    // that leaves 12.
    QTest::newRow("over --max-side")
        << QStringList{"--size", "32", "--max-side", "100"}
        << QStringLiteral("over the largest side of 100: cells of at most 12 pixels fit");
}

void SizesAndSheetsTest::refusesASheetThatWouldNotFit() {
    QFETCH(QStringList, size);
    QFETCH(QString, message);
    testing::Workspace workspace;
    QCOMPARE(batch(generateExample("Goog", workspace.path("set.cds"))).exitCode, 0);
    const Run run = batch(
        QStringList{"sheet", workspace.path("set.cds"), "--out", workspace.path("sheet.png")} +
        size);
    // Each option is in range by itself; only the number of records in the set makes the sheet too
    // large. It still counts as a wrong request, not as failed work.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    // Neither the sheet nor its index may be left behind, not even in part.
    QCOMPARE(QDir(workspace.root()).entryList(QDir::Files), QStringList{"set.cds"});
}

// A sheet whose index cannot be written, a damaged file and a file without records leave every
// file as it was.
void SizesAndSheetsTest::writesTheSheetAndItsIndexTogetherOrNotAtAll() {
    testing::Workspace workspace;
    QCOMPARE(batch(generateExample("Goog", workspace.path("set.cds"))).exitCode, 0);
    workspace.write("sheet.png", "old sheet");
    // Writing a file below sheet.json makes sheet.json a folder, so no index can be written under
    // that name while a sheet could still be.
    workspace.write("sheet.json/in-the-way", "");
    const QStringList sheet = {"sheet", workspace.path("set.cds"),  "--size", "16",
                               "--out", workspace.path("sheet.png")};
    Run run = batch(sheet);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("sheet.json"), run.err.constData());
    // The sheet could have been written, yet the old one must survive: a failed index holds back
    // both.
    QCOMPARE(testing::readFile(workspace.path("sheet.png")), QByteArray("old sheet"));

    // Taken away so that the next failure can come from the damaged set alone, and so that the
    // later checks for a missing sheet.json mean something.
    QDir(workspace.path("sheet.json")).removeRecursively();
    QByteArray damaged = testing::readFile(workspace.path("set.cds"));
    // Cuts off the last third, leaving a file that starts well and ends too early.
    damaged.chop(damaged.size() / 3);
    workspace.write("set.cds", damaged);
    run = batch(sheet);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(testing::readFile(workspace.path("sheet.png")), QByteArray("old sheet"));
    QVERIFY(!QFile::exists(workspace.path("sheet.json")));

    // A complete data-packet file in its XML form, with its fields declared and no record, so it
    // fails for having nothing to draw and not for being damaged.
    const QString empty =
        workspace.write("empty.xml",
                        "<datapacket format=\"zephrane\" version=\"1\">\n<fields>\n"
                        "<field name=\"No\" kind=\"Integer\"/>\n"
                        "<field name=\"Code\" kind=\"String\" width=\"128\"/>\n"
                        "<field name=\"Name\" kind=\"String\" width=\"160\"/>\n"
                        "<field name=\"Image\" kind=\"Graphic\"/>\n</fields>\n<records>\n"
                        "</records>\n</datapacket>\n");
    run = batch({"sheet", empty, "--size", "16", "--out", workspace.path("sheet.png")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("There are no records to draw a sheet of"), run.err.constData());
    QCOMPARE(testing::readFile(workspace.path("sheet.png")), QByteArray("old sheet"));
    QVERIFY(!QFile::exists(workspace.path("sheet.json")));
}

// Starts no GUI application, so the test runs without a display; images can be loaded and painted
// on without one.
QTEST_GUILESS_MAIN(SizesAndSheetsTest)
#include "tst_sizes_and_sheets.moc"
