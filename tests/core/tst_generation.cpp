// Generating the export set from the source grid, and the viewer's record pictures.

#include "chart/generation.h"
#include "chart/vendor.h"
#include "core/emoji_fields.h"
#include "core/error.h"
#include "fixtures.h"
#include "pictures/png_decoder.h"
#include "pictures/record_picture.h"
#include "png_fixtures.h"

#include <QDir>
#include <QTest>

using namespace zephrane;
using testing::failureOf;

namespace {

struct Fixture {
    testing::Workspace workspace;
    SourceGrid grid = SourceGrid::forChart();
    RecordSet set = makeExportSet();

    // Row r gets the number, the code, the Goog cell and the name; other vendor cells stay empty.
    void row(int r, const QString& code, const QString& goog, const QString& name) {
        const QString number = QString::number(r * 10);
        const std::vector<QStringView> cells = {number, code, u"", goog, u"",
                                                u"",    u"",  u"", u"",  name};
        grid.setLeadingCells(r, cells);
    }
    QStringList log;
    void generate(int rowBound, int vendorIndex = 1) {
        GenerationSettings settings;
        settings.rowBound = rowBound;
        settings.vendorColumn = vendorColumn(vendorIndex);
        settings.note = [this](const GenerationNote& note) { log.append(note.text); };
        generateExportSet(set, grid, PictureFolder(workspace.path("")), settings);
    }
    QList<int> numbers() const {
        QList<int> found;
        for (const Record& record : set.storedRecords())
            found.append(record[noField].isNull() ? -1 : record[noField].integer());
        return found;
    }
};

}  // namespace

class GenerationTest : public QObject {
    Q_OBJECT

  private slots:
    void namesVendors_data();
    void namesVendors();
    void makesOneRecordPerRowWithAPicture();
    void keepsRealCodesAndNamesWhole_data();
    void keepsRealCodesAndNamesWhole();
    void failingRowKeepsTheRecordsBeforeIt_data();
    void failingRowKeepsTheRecordsBeforeIt();
    void generationRunsAgain();
    void listsRows_data();
    void listsRows();
    void reportsProgress();
    void recordPictureLeavesOutTopLeftColour();
    void recordPictureKeepsItsOwnAlpha_data();
    void recordPictureKeepsItsOwnAlpha();
    void recordPictureRefusesNonPng_data();
    void recordPictureRefusesNonPng();
};

void GenerationTest::namesVendors_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::newRow("Appl") << "Appl" << 0;
    QTest::newRow("lower case with semicolon") << "goog;" << 1;
    QTest::newRow("Sams") << "SAMS" << 6;
    QTest::newRow("unknown") << "Nokia" << -1;
    QTest::newRow("prefix only") << "Go" << -1;
}

void GenerationTest::namesVendors() {
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(vendorIndexOf(name).value_or(-1), index);
    if (index >= 0) QCOMPARE(vendorColumn(index), index + 2);
}

void GenerationTest::makesOneRecordPerRowWithAPicture() {
    Fixture f;
    f.workspace.write("g1.png", "one");
    f.workspace.write("g2.png", "two");
    f.workspace.write("g5.png", testing::rgbPng());
    f.row(1, "U+1F600", "g1.png", "grinning face");
    f.row(2, "U+1F603", "g2.png", "second");
    f.row(3, "U+1F604", "-", "no picture, as a hyphen");
    f.row(4, "U+1F605", "\u2014", "no picture, as an em dash");
    f.row(5, "U+1F601", "g5.png", "fifth");
    f.row(6, "U+1F606", "missing.png", "the last line is not walked");
    f.generate(6);
    QCOMPARE(f.numbers(), (QList<int>{1, 2, 5}));
    const Record& first = f.set.storedRecords().front();
    QCOMPARE(first[codeField].bytes(), QByteArray("U+1F600"));
    QCOMPARE(first[nameField].bytes(), QByteArray("grinning face"));
    QCOMPARE(first[imageField].bytes(), QByteArray("one"));
    QCOMPARE(f.set.storedRecords().back()[imageField].bytes(), testing::rgbPng());
    QCOMPARE(f.set.currentRow(), 2);
    QCOMPARE(f.log, QStringList{"Goog: 3 records made; 2 rows without a picture: 3-4"});
}

void GenerationTest::keepsRealCodesAndNamesWhole_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("storedCode");
    QTest::addColumn<QByteArray>("storedName");
    QTest::addColumn<QStringList>("log");
    const QString flag = "U+1F3F4 U+E0067 U+E0062 U+E0065 U+E006E U+E0067 U+E007F";
    const QString family = "U+1F468 U+200D U+1F469 U+200D U+1F467 U+200D U+1F466";
    const QString longName = "woman in motorized wheelchair facing right: medium-dark skin tone";
    QTest::newRow("subdivision flag")
        << flag << "flag: England" << flag.toUtf8() << QByteArray("flag: England") << QStringList();
    QTest::newRow("ZWJ sequence, long name")
        << family << longName << family.toUtf8() << longName.toUtf8() << QStringList();
    QTest::newRow("too long for the fields")
        << QString(130, u'c') << QString(158, u'n') + "\u00e9\u00e9" << QByteArray(128, 'c')
        << QByteArray(158, 'n') + "\xc3\xa9"
        << QStringList{"Row 1: Code cut to 128 bytes", "Row 1: Name cut to 160 bytes"};
}

// Codes and names of real charts fit; what is still too long is cut at a character boundary,
// and said so.
void GenerationTest::keepsRealCodesAndNamesWhole() {
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QByteArray, storedCode);
    QFETCH(QByteArray, storedName);
    QFETCH(QStringList, log);
    Fixture f;
    f.workspace.write("p.png", "p");
    f.row(1, code, "p.png", name);
    f.generate(2);
    const Record& record = f.set.storedRecords().front();
    QCOMPARE(record[codeField].bytes(), storedCode);
    QCOMPARE(record[nameField].bytes(), storedName);
    QCOMPARE(f.log, log << "Goog: 1 record made; no rows without a picture");
}

void GenerationTest::failingRowKeepsTheRecordsBeforeIt_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing picture")
        << QStringLiteral("gone.png")
        << QStringLiteral("Cannot open file \"%1gone.png\". No such file or directory");
    QTest::newRow("empty cell") << QString()
                                << QStringLiteral("Cannot open file \"%1\". Is a directory");
    QTest::newRow("outside the folder")
        << QStringLiteral("../p.png")
        << QStringLiteral("The picture name \"../p.png\" leads outside the picture folder");
}

void GenerationTest::failingRowKeepsTheRecordsBeforeIt() {
    QFETCH(QString, cell);
    QFETCH(QString, message);
    Fixture f;
    f.workspace.write("p.png", "p");
    f.row(1, "c1", "p.png", "n1");
    f.row(2, "c2", cell, "n2");
    f.row(3, "c3", "p.png", "n3");
    const QString folder = QDir::cleanPath(f.workspace.path(""));
    QCOMPARE(failureOf([&] { f.generate(4); }),
             message.contains(u"%1") ? message.arg(folder + (cell.isEmpty() ? "" : "/")) : message);
    QCOMPARE(f.numbers(), QList<int>{1});
    QCOMPARE(f.set.state(), RecordSetState::Browse);
    QCOMPARE(
        f.log,
        QStringList{QStringLiteral("Goog: stopped at row 2 (\"%1\"); 1 record made").arg(cell)});
}

// Each run starts from an empty set: a retry after a fix, or another vendor, needs no restart.
void GenerationTest::generationRunsAgain() {
    Fixture f;
    f.workspace.write("p.png", "p");
    f.row(1, "c1", "p.png", "n1");
    f.row(2, "c2", "gone.png", "n2");
    QVERIFY(!failureOf([&] { f.generate(3); }).isEmpty());
    QCOMPARE(f.numbers(), QList<int>{1});
    f.workspace.write("gone.png", "found");
    f.generate(3);
    QCOMPARE(f.numbers(), (QList<int>{1, 2}));
    f.row(1, "c1", "-", "n1");
    f.generate(3);
    QCOMPARE(f.numbers(), QList<int>{2});
    QCOMPARE(f.set.storedRecords().front()[imageField].bytes(), QByteArray("found"));
}

void GenerationTest::listsRows_data() {
    QTest::addColumn<std::vector<int>>("rows");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << std::vector<int>{} << "";
    QTest::newRow("one") << std::vector<int>{7} << "7";
    QTest::newRow("runs and singles")
        << std::vector<int>{3, 17, 20, 21, 22, 25, 26} << "3, 17, 20-22, 25-26";
}

void GenerationTest::listsRows() {
    QFETCH(std::vector<int>, rows);
    QFETCH(QString, text);
    QCOMPARE(rowList(rows), text);
}

void GenerationTest::reportsProgress() {
    Fixture f;
    f.workspace.write("p.png", "p");
    for (int r = 1; r < 5; ++r)
        f.row(r, "c", "p.png", "n");
    QList<int> rows;
    GenerationSettings settings;
    settings.rowBound = 5;
    settings.vendorColumn = vendorColumn(1);
    settings.progress = [&](int row, int bound) {
        QCOMPARE(bound, 5);
        rows.append(row);
    };
    generateExportSet(f.set, f.grid, PictureFolder(f.workspace.path("")), settings);
    QCOMPARE(rows, (QList<int>{1, 2, 3, 4}));
}

// Only a picture without transparency of its own loses the colour of its top-left pixel.
void GenerationTest::recordPictureLeavesOutTopLeftColour() {
    const testing::PalettePicture palette = testing::palettePng();
    const Picture picture = decodeRecordPicture(palette.png);
    QCOMPARE(picture.pixel(0, 0)[3], uchar(0));    // transparent in the table
    QCOMPARE(picture.pixel(2, 2)[3], uchar(255));  // the same colour, opaque in the table
    QCOMPARE(picture.pixel(1, 1)[3], uchar(255));

    const Picture rgb = decodeRecordPicture(testing::rgbPng());
    QCOMPARE(rgb.pixel(0, 0)[3], uchar(0));
    QCOMPARE(rgb.pixel(1, 0)[3], uchar(255));
    const Picture grey = decodeRecordPicture(testing::greyPng());
    QCOMPARE(grey.pixel(0, 2)[3], uchar(0));  // the same grey as the top-left pixel
    QCOMPARE(grey.pixel(1, 2)[3], uchar(255));
}

void GenerationTest::recordPictureKeepsItsOwnAlpha_data() {
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<int>("firstAlpha");
    QTest::addColumn<int>("secondAlpha");
    // The RGBA fixture's alpha grows with x; the grey one is 200 throughout.
    QTest::newRow("RGBA") << testing::rgbaPng() << 0 << 60;
    QTest::newRow("grey and alpha") << testing::greyAlphaPng() << 200 << 200;
}

// A picture with an alpha channel of its own is shown as the row preview shows it.
void GenerationTest::recordPictureKeepsItsOwnAlpha() {
    QFETCH(QByteArray, png);
    QFETCH(int, firstAlpha);
    QFETCH(int, secondAlpha);
    const Picture picture = decodeRecordPicture(png);
    QCOMPARE(picture.rgba, decodePng(png).rgba);
    QCOMPARE(int(picture.pixel(0, 0)[3]), firstAlpha);
    QCOMPARE(int(picture.pixel(1, 0)[3]), secondAlpha);
}

void GenerationTest::recordPictureRefusesNonPng_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no bytes") << QByteArray();
    QTest::newRow("not a picture") << QByteArray("1;U+1F600;image001.png");
}

void GenerationTest::recordPictureRefusesNonPng() {
    QFETCH(QByteArray, bytes);
    QCOMPARE(failureOf([&] { decodeRecordPicture(bytes); }), invalidPngHeaderMessage());
}

QTEST_GUILESS_MAIN(GenerationTest)
#include "tst_generation.moc"
