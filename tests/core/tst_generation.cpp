// Generating the export set from the source grid, and the viewer's record pictures.

#include "export/generation.h"
#include "export/vendor.h"
#include "fixtures.h"
#include "platform/error/error.h"
#include "png_fixtures.h"
#include "record_set/emoji_record_sets.h"
#include "viewer/record_picture.h"

#include <QTest>

using namespace zephrane;
using testing::failureOf;

namespace {

struct Fixture {
    testing::Workspace workspace;
    SourceGrid grid{10, 7, 1, 1};
    RecordSet set{QStringLiteral("CDS1"), exportSetFields()};

    // Row r gets the number, the code, the Goog cell and the name; other vendor cells stay empty.
    void row(int r, const QString& code, const QString& goog, const QString& name) {
        const QString number = QString::number(r * 10);
        const std::vector<QStringView> cells = {number, code, u"", goog, u"",
                                                u"",    u"",  u"", u"",  name};
        grid.setLeadingCells(r, cells);
    }
    void generate(int rowBound, int vendorIndex = 1) {
        generateExportSet(set, grid, rowBound, vendorColumn(vendorIndex), workspace.path(""));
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
    void cutsCodeAndName();
    void failingRowLeavesOneEmptyRecord_data();
    void failingRowLeavesOneEmptyRecord();
    void secondGenerationIsRefused();
    void reportsProgress();
    void recordPictureLeavesOutTopLeftColour();
    void recordPictureRefusesAlphaAndNonPng_data();
    void recordPictureRefusesAlphaAndNonPng();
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
    f.workspace.write("g4.png", testing::rgbPng());
    f.row(1, "U+1F600", "g1.png", "grinning face");
    f.row(2, "U+1F603", "g2.png", "second");
    f.row(3, "U+1F604", "-", "no picture");
    f.row(4, "U+1F601", "g4.png", "fourth");
    f.row(5, "U+1F606", "missing.png", "the last line is not walked");
    f.generate(5);
    QCOMPARE(f.numbers(), (QList<int>{1, 2, 4}));
    const Record& first = f.set.storedRecords().front();
    QCOMPARE(first[codeField].bytes(), QByteArray("U+1F600"));
    QCOMPARE(first[nameField].bytes(), QByteArray("grinning face"));
    QCOMPARE(first[imageField].bytes(), QByteArray("one"));
    QCOMPARE(f.set.storedRecords().back()[imageField].bytes(), testing::rgbPng());
    QCOMPARE(f.set.currentRow(), 2);
}

void GenerationTest::cutsCodeAndName() {
    Fixture f;
    f.workspace.write("p.png", "p");
    f.row(1, QStringLiteral("U+1F636 U+200D U+1F32"), "p.png", QString(70, u'n'));
    f.generate(2);
    const Record& record = f.set.storedRecords().front();
    QCOMPARE(record[codeField].bytes(), QByteArray("U+1F636 U+200D U+1F3"));
    QCOMPARE(record[nameField].bytes(), QByteArray(60, 'n'));
}

void GenerationTest::failingRowLeavesOneEmptyRecord_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("message");
    QTest::newRow("em dash is not a marker here")
        << QStringLiteral("\u2014")
        << QStringLiteral("Cannot open file \"%1\u2014\". No such file or directory");
    QTest::newRow("missing picture")
        << QStringLiteral("gone.png")
        << QStringLiteral("Cannot open file \"%1gone.png\". No such file or directory");
    QTest::newRow("outside the folder")
        << QStringLiteral("../p.png")
        << QStringLiteral("The picture name \"../p.png\" leads outside the picture folder");
}

void GenerationTest::failingRowLeavesOneEmptyRecord() {
    QFETCH(QString, cell);
    QFETCH(QString, message);
    Fixture f;
    f.workspace.write("p.png", "p");
    f.row(1, "c1", "p.png", "n1");
    f.row(2, "c2", cell, "n2");
    f.row(3, "c3", "p.png", "n3");
    QCOMPARE(failureOf([&] { f.generate(4); }),
             message.contains(u"%1") ? message.arg(f.workspace.path("")) : message);
    QCOMPARE(f.set.storedRecords().size(), size_t(2));
    const Record& empty = f.set.storedRecords().back();
    for (const Value& value : empty)
        QVERIFY(value.isNull());
    QCOMPARE(f.set.state(), RecordSetState::Browse);
}

void GenerationTest::secondGenerationIsRefused() {
    Fixture f;
    f.workspace.write("p.png", "p");
    f.row(1, "c1", "p.png", "n1");
    f.generate(2);
    f.row(2, "c2", "p.png", "n2");
    QCOMPARE(failureOf([&] { f.generate(3); }),
             QStringLiteral("CDS1: Cannot perform this operation on an open dataset"));
    QCOMPARE(f.numbers(), (QList<int>{1}));
}

void GenerationTest::reportsProgress() {
    Fixture f;
    f.workspace.write("p.png", "p");
    for (int r = 1; r < 5; ++r)
        f.row(r, "c", "p.png", "n");
    QList<int> rows;
    generateExportSet(f.set, f.grid, 5, vendorColumn(1), f.workspace.path(""),
                      [&](int row, int bound) {
                          QCOMPARE(bound, 5);
                          rows.append(row);
                      });
    QCOMPARE(rows, (QList<int>{1, 2, 3, 4}));
}

void GenerationTest::recordPictureLeavesOutTopLeftColour() {
    const testing::PalettePicture palette = testing::palettePng();
    const Picture picture = decodeRecordPicture(palette.png);
    QCOMPARE(picture.pixel(0, 0)[3], uchar(0));  // the background
    QCOMPARE(picture.pixel(2, 2)[3], uchar(0));  // an opaque entry of the same colour
    QCOMPARE(picture.pixel(1, 1)[3], uchar(255));
    QCOMPARE(picture.pixel(3, 2)[3], uchar(255));
    QCOMPARE(picture.pixel(3, 2)[0], uchar(255));

    const Picture rgb = decodeRecordPicture(testing::rgbPng());
    QCOMPARE(rgb.pixel(0, 0)[3], uchar(0));
    QCOMPARE(rgb.pixel(1, 0)[3], uchar(255));
    const Picture grey = decodeRecordPicture(testing::greyPng());
    QCOMPARE(grey.pixel(0, 2)[3], uchar(0));  // the same grey as the top-left pixel
    QCOMPARE(grey.pixel(1, 2)[3], uchar(255));
}

void GenerationTest::recordPictureRefusesAlphaAndNonPng_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString alpha = QStringLiteral(
        "Setting bit transparency color is not allowed for png images containing alpha value "
        "for each pixel (COLOR_RGBALPHA and COLOR_GRAYSCALEALPHA)");
    QTest::newRow("RGBA") << testing::rgbaPng() << alpha;
    QTest::newRow("grey and alpha") << testing::greyAlphaPng() << alpha;
    QTest::newRow("no bytes")
        << QByteArray()
        << QStringLiteral(
               "The file being read is not a valid \"Portable Network Graphics\" image because it "
               "contains an invalid header. This file may be corrupted, try obtaining it again");
    QTest::newRow("not PNG")
        << QByteArray("BM....")
        << QStringLiteral(
               "The file being read is not a valid \"Portable Network Graphics\" image because it "
               "contains an invalid header. This file may be corrupted, try obtaining it again");
}

void GenerationTest::recordPictureRefusesAlphaAndNonPng() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QCOMPARE(failureOf([&] { decodeRecordPicture(bytes); }), message);
}

QTEST_GUILESS_MAIN(GenerationTest)
#include "tst_generation.moc"
