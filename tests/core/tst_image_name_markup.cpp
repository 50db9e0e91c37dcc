// Numbered picture names for the empty cells of the source grid.

#include "chart/markup.h"
#include "chart/source_grid.h"

#include <QTest>

using namespace zephrane;

class ImageNameMarkupTest : public QObject {
    Q_OBJECT

  private slots:
    void namesNumbers_data();
    void namesNumbers();
    void skipsTwoNumbers_data();
    void skipsTwoNumbers();
    void numbersEmptyCellsRowByRow();
    void leavesCellsThatHoldAnything_data();
    void leavesCellsThatHoldAnything();
    void startsAgainAtOneEachRun();
    void walksOnlyRowsBelowTheBound();
};

void ImageNameMarkupTest::namesNumbers_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("1") << 1 << "image001.png";
    QTest::newRow("9") << 9 << "image009.png";
    QTest::newRow("10") << 10 << "image010.png";
    QTest::newRow("42") << 42 << "image042.png";
    QTest::newRow("99") << 99 << "image099.png";
    QTest::newRow("100") << 100 << "image100.png";
    QTest::newRow("1000") << 1000 << "image1000.png";
    QTest::newRow("11187") << 11187 << "image11187.png";
}

void ImageNameMarkupTest::namesNumbers() {
    QFETCH(int, number);
    QFETCH(QString, name);
    QCOMPARE(pictureFileName(number), name);
}

void ImageNameMarkupTest::skipsTwoNumbers_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("next");
    QTest::newRow("ordinary") << 7 << 8;
    QTest::newRow("before 11186") << 11185 << 11187;
    QTest::newRow("before 11535") << 11534 << 11536;
    QTest::newRow("after 11536") << 11536 << 11537;
}

void ImageNameMarkupTest::skipsTwoNumbers() {
    QFETCH(int, number);
    QFETCH(int, next);
    QCOMPARE(nextPictureNumber(number), next);
}

// The whole grid, cells "." for anything not empty, walked by a real run: numbering goes on
// across rows, takes number, code and name cells too, and skips both numbers.
void ImageNameMarkupTest::numbersEmptyCellsRowByRow() {
    SourceGrid grid = SourceGrid::forChart(3);
    for (int column = 0; column < 10; ++column) {
        grid.setCell(column, 1, u".");
        grid.setCell(column, 2, u".");
    }
    grid.setCell(2, 1, u"");
    grid.setCell(3, 1, u"");
    grid.setCell(5, 1, u"");
    grid.setCell(2, 2, u"");
    grid.setCell(9, 2, u"");
    markupEmptyCells(grid, 3);
    QCOMPARE(grid.cell(2, 1), QStringLiteral("image001.png"));
    QCOMPARE(grid.cell(3, 1), QStringLiteral("image002.png"));
    QCOMPARE(grid.cell(5, 1), QStringLiteral("image003.png"));
    QCOMPARE(grid.cell(2, 2), QStringLiteral("image004.png"));
    QCOMPARE(grid.cell(9, 2), QStringLiteral("image005.png"));
    QCOMPARE(grid.cell(4, 1), QStringLiteral("."));

    // 1700 empty rows of ten cells reach past both skipped numbers.
    SourceGrid big = SourceGrid::forChart(1700);
    markupEmptyCells(big, 1700);
    QCOMPARE(big.cell(4, 1119), QStringLiteral("image11185.png"));
    QCOMPARE(big.cell(5, 1119), QStringLiteral("image11187.png"));
    QCOMPARE(big.cell(2, 1154), QStringLiteral("image11534.png"));
    QCOMPARE(big.cell(3, 1154), QStringLiteral("image11536.png"));
}

void ImageNameMarkupTest::leavesCellsThatHoldAnything_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("em dash") << QStringLiteral("\u2014");
    QTest::newRow("hyphen") << QStringLiteral("-");
    QTest::newRow("space") << QStringLiteral(" ");
    QTest::newRow("a name") << QStringLiteral("mine.png");
}

void ImageNameMarkupTest::leavesCellsThatHoldAnything() {
    QFETCH(QString, text);
    SourceGrid grid = SourceGrid::forChart(2);
    grid.setCell(2, 1, text);
    markupEmptyCells(grid, 2);
    QCOMPARE(grid.cell(2, 1), text);
    QCOMPARE(grid.cell(0, 1), QStringLiteral("image001.png"));
    QCOMPARE(grid.cell(1, 1), QStringLiteral("image002.png"));
    QCOMPARE(grid.cell(3, 1), QStringLiteral("image003.png"));
}

void ImageNameMarkupTest::startsAgainAtOneEachRun() {
    SourceGrid grid = SourceGrid::forChart(2);
    markupEmptyCells(grid, 2);
    QCOMPARE(grid.cell(9, 1), QStringLiteral("image010.png"));
    markupEmptyCells(grid, 2);  // nothing empty: nothing changes
    QCOMPARE(grid.cell(9, 1), QStringLiteral("image010.png"));
    grid.setCell(7, 1, u"");
    markupEmptyCells(grid, 2);
    QCOMPARE(grid.cell(7, 1), QStringLiteral("image001.png"));
}

void ImageNameMarkupTest::walksOnlyRowsBelowTheBound() {
    SourceGrid grid = SourceGrid::forChart();
    markupEmptyCells(grid, 0);
    QCOMPARE(grid.cell(0, 1), QString());
    markupEmptyCells(grid, 2);
    QCOMPARE(grid.cell(0, 0), QString());  // the caption row is not walked
    QCOMPARE(grid.cell(0, 1), QStringLiteral("image001.png"));
    QCOMPARE(grid.cell(0, 2), QString());
}

QTEST_GUILESS_MAIN(ImageNameMarkupTest)
#include "tst_image_name_markup.moc"
