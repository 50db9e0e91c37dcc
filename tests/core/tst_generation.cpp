// Checking a chart's pictures and generating records from it: all or nothing, every problem in
// row order, one file read once however many rows name it, several vendors in one walk.

#include "chart/chart_rows.h"
#include "chart/generation.h"
#include "chart/markup.h"
#include "chart/table_split.h"
#include "chart/text_table.h"
#include "chart/vendor.h"
#include "core/emoji_fields.h"
#include "fixtures.h"
#include "png_fixtures.h"

#include <QTest>

using namespace zephrane;

namespace {

// Turns small charts and folders of test pictures into records and compares the outcome, whether
// records, tallies or told problems. A test writes pictures into the fixture's workspace, adds
// rows, then calls generate or check. The fixture's listener turns what is reported into text in
// told, so results and messages can be checked side by side. The last tests do without the
// fixture: they check the wording of the generation summary, and that rows read straight from
// chart bytes equal those that went through a grid. The numbers here are vendor indexes, used to
// ask for vendors.
constexpr int appl = 0;
constexpr int goog = 1;
constexpr int fb = 2;

// A chart in a grid and its picture folder. Row r gets the number r * 10, the code, the Appl and
// Goog cells and the name; the other vendor cells hold "-".
struct Fixture {
    // Must stay above folder, which is built from this workspace's path: members are initialised
    // in the order they are declared.
    testing::Workspace workspace;
    SourceGrid grid = SourceGrid::forChart();
    // Row 0 is the caption row, so the first row added is 1. The value is both the next free row
    // and the bound, one past the last row.
    int rowBound = 1;
    PictureFolder folder{workspace.path("")};

    void row(const QString& code, const QString& applCell, const QString& googCell,
             const QString& name = QStringLiteral("a name")) {
        // Ten times the row number, so that a record numbered from this cell would show: row 5
        // holds 50, while the tests expect 5.
        const QString number = QString::number(rowBound * 10);
        // The cells are views and own no text. That is why number is a named local: a view of a
        // temporary string would dangle before the grid got it.
        const std::vector<QStringView> cells = {number, code, applCell, googCell, u"-",
                                                u"-",   u"-", u"-",     u"-",     name};
        grid.setLeadingCells(rowBound++, cells);
    }
    // One more row, as the chart's last line, which is never a row.
    std::optional<std::vector<VendorRecords>> generate(const std::vector<int>& vendors) {
        // told is not emptied here, so a second run on the same fixture would add its messages to
        // those of the first.
        return generateRecords(GridRows(grid, rowBound), folder, vendors, listener());
    }
    std::vector<VendorTally> check(const std::vector<int>& vendors) {
        return checkChart(GridRows(grid, rowBound), folder, vendors, listener());
    }
    // Both callbacks append to the same list, which is how the order of long values and picture
    // problems can be compared. They hold this, so the fixture must stay in place while a listener
    // is in use.
    ChartListener listener() {
        ChartListener listener;
        listener.problem = [this](const PictureProblem& problem) {
            told.append(describeProblem(problem));
        };
        // The field goes in as its number, so expected texts are built from codeField and
        // nameField.
        listener.longValue = [this](int row, int field) {
            told.append(QStringLiteral("Row %1: %2 too long").arg(row).arg(field));
        };
        return listener;
    }
    QStringList told;
};

// Keeps the order of the records, so comparing the result checks their order as well as which rows
// are there.
QList<int> numbers(const VendorRecords& vendor) {
    QList<int> found;
    for (const Record& record : vendor.records)
        found.append(record[noField].integer());
    return found;
}

}  // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per table row and gets the values with QFETCH.
class GenerationTest : public QObject {
    Q_OBJECT

  private slots:
    void namesVendors_data();
    void namesVendors();
    void makesOneRecordPerRowWithAPicture();
    void makesEveryVendorInOneWalk();
    void readsAFileOnceForEveryRowThatNamesIt();
    void keepsRealCodesAndNamesWhole_data();
    void keepsRealCodesAndNamesWhole();
    void makesNothingWhenAnyPictureCannotBeEmbedded_data();
    void makesNothingWhenAnyPictureCannotBeEmbedded();
    void tellsProblemsInRowOrder();
    void checkCountsEachVendor();
    void summarises_data();
    void summarises();
    void fileRowsAreTheGridsRows_data();
    void fileRowsAreTheGridsRows();
};

void GenerationTest::namesVendors_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::newRow("Appl") << "Appl" << 0;
    // Letter case and a closing semicolon make no difference, but the name must be whole: "Go"
    // below finds nothing.
    QTest::newRow("lower case with semicolon") << "goog;" << 1;
    QTest::newRow("Sams") << "SAMS" << 6;
    QTest::newRow("unknown") << "Nokia" << -1;
    QTest::newRow("prefix only") << "Go" << -1;
}

void GenerationTest::namesVendors() {
    QFETCH(QString, name);
    QFETCH(int, index);
    // An unknown name gives an empty optional, shown here as -1 because 0 is a real index.
    QCOMPARE(vendorIndexOf(name).value_or(-1), index);
}

void GenerationTest::makesOneRecordPerRowWithAPicture() {
    Fixture f;
    const QByteArray one = testing::rgbPng(4, 4);
    const QByteArray two = testing::palettePng(6, 5).png;
    f.workspace.write("g1.png", one);
    f.workspace.write("g2.png", two);
    f.row("U+1F600", "-", "g1.png", "grinning face");
    f.row("U+1F603", "-", "g2.png", "second");
    // A hyphen and an em dash both say that there is no picture. Such a row makes no record and no
    // problem, only an entry in rowsWithoutPicture.
    f.row("U+1F604", "-", "-", "no picture, as a hyphen");
    f.row("U+1F605", "-", "\u2014", "no picture, as an em dash");
    f.row("U+1F601", "-", "g1.png", "fifth");
    const std::optional<std::vector<VendorRecords>> made = f.generate({goog});
    QVERIFY(made);
    QCOMPARE(made->size(), size_t(1));
    const VendorRecords& records = made->front();
    QCOMPARE(numbers(records), (QList<int>{1, 2, 5}));  // row numbers, not the number column
    const Record& first = records.records.front();
    QCOMPARE(first[codeField].bytes(), QByteArray("U+1F600"));
    QCOMPARE(first[nameField].bytes(), QByteArray("grinning face"));
    // The file's bytes must arrive unchanged, so a picture decoded and encoded anew could fail
    // here.
    QCOMPARE(first[imageField].bytes(), one);
    QCOMPARE(records.records[1][imageField].bytes(), two);
    QCOMPARE(records.tally.rowsWithoutPicture, (std::vector<int>{3, 4}));
    QVERIFY(f.told.isEmpty());
}

void GenerationTest::makesEveryVendorInOneWalk() {
    Fixture f;
    f.workspace.write("a.png", testing::rgbPng());
    f.workspace.write("g.png", testing::greyPng());
    f.row("c1", "a.png", "-");
    f.row("c2", "a.png", "g.png");
    // Results come in the order asked for. The fixture fills the fb column with hyphens, so its
    // entry is present but has no records, and lists both rows as without a picture.
    const std::optional<std::vector<VendorRecords>> made = f.generate({appl, goog, fb});
    QVERIFY(made);
    QCOMPARE(made->size(), size_t(3));
    QCOMPARE(numbers((*made)[0]), (QList<int>{1, 2}));
    QCOMPARE(numbers((*made)[1]), (QList<int>{2}));
    QCOMPARE(numbers((*made)[2]), QList<int>{});
    QCOMPARE((*made)[2].tally.rowsWithoutPicture, (std::vector<int>{1, 2}));
}

// 150 rows naming one picture hold its bytes once.
void GenerationTest::readsAFileOnceForEveryRowThatNamesIt() {
    Fixture f;
    f.workspace.write("same.png", testing::rgbaPng(64, 64));
    // Both vendor columns name the file, so it is named 300 times in all, for two lists of 150
    // records.
    for (int row = 0; row < 150; ++row)
        f.row("c", "same.png", "same.png");
    const std::optional<std::vector<VendorRecords>> made = f.generate({appl, goog});
    QVERIFY(made);
    const char* bytes = made->front().records.front()[imageField].bytes().constData();
    for (const VendorRecords& vendor : *made) {
        QCOMPARE(vendor.records.size(), size_t(150));
        for (const Record& record : vendor.records)
            QCOMPARE(record[imageField].bytes().constData(), bytes);
    }
}

void GenerationTest::keepsRealCodesAndNamesWhole_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("storedCode");
    QTest::addColumn<QByteArray>("storedName");
    QTest::addColumn<QStringList>("told");
    // Seven codes of seven characters and six spaces make 55 bytes. The family sequence below has
    // 52 and the long name 65; all are to be stored whole and nothing told.
    const QString flag = "U+1F3F4 U+E0067 U+E0062 U+E0065 U+E006E U+E0067 U+E007F";
    const QString family = "U+1F468 U+200D U+1F469 U+200D U+1F467 U+200D U+1F466";
    const QString longName = "woman in motorized wheelchair facing right: medium-dark skin tone";
    QTest::newRow("subdivision flag")
        << flag << "flag: England" << flag.toUtf8() << QByteArray("flag: England") << QStringList();
    QTest::newRow("ZWJ sequence, long name")
        << family << longName << family.toUtf8() << longName.toUtf8() << QStringList();
    // Of the code's 130 bytes 128 are kept. The name takes 158 + 2 + 2 = 162 bytes in UTF-8 and
    // keeps 160: the first two-byte character stays whole and the second goes whole.
    QTest::newRow("too long for the fields, cut at a character")
        << QString(130, u'c') << QString(158, u'n') + "\u00e9\u00e9" << QByteArray(128, 'c')
        << QByteArray(158, 'n') + "\xc3\xa9"
        << QStringList{QStringLiteral("Row 1: %1 too long").arg(codeField),
                       QStringLiteral("Row 1: %1 too long").arg(nameField)};
}

// Codes and names of real charts fit; what is still too long is cut at a character boundary,
// and told.
void GenerationTest::keepsRealCodesAndNamesWhole() {
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QByteArray, storedCode);
    QFETCH(QByteArray, storedName);
    QFETCH(QStringList, told);
    Fixture f;
    f.workspace.write("p.png", testing::rgbPng());
    f.row(code, "p.png", "-", name);
    const std::optional<std::vector<VendorRecords>> made = f.generate({appl});
    // A value cut short is told but stops nothing, unlike a picture problem, so there are records
    // to look at even in the too long case.
    QVERIFY(made);
    const Record& record = made->front().records.front();
    QCOMPARE(record[codeField].bytes(), storedCode);
    QCOMPARE(record[nameField].bytes(), storedName);
    QCOMPARE(f.told, told);
}

void GenerationTest::makesNothingWhenAnyPictureCannotBeEmbedded_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("told");
    const QString row = QStringLiteral("Row 2, Goog, \"%1\": ");
    // Expected for both the empty file and the text file, as neither starts with a PNG header.
    const QString notPng = QStringLiteral(
        "not a picture: The file being read is not a valid \"Portable Network Graphics\" image "
        "because it contains an invalid header. This file may be corrupted, try obtaining it "
        "again");
    QTest::newRow("missing") << "gone.png" << row.arg("gone.png") + "missing file";
    QTest::newRow("empty file") << "empty.png" << row.arg("empty.png") + notPng;
    QTest::newRow("truncated") << "cut.png"
                               << row.arg("cut.png") + "not a picture: Read Error: file truncated";
    QTest::newRow("text named .png") << "text.png" << row.arg("text.png") + notPng;
    // The file holds the bytes of a good PNG; its extension alone gets it refused.
    QTest::newRow("no extension a reader knows")
        << "face.txt"
        << row.arg("face.txt") + "not a picture: Unknown picture file extension (.txt)";
    // Unlike a hyphen, an empty cell is a problem, since it does not say that there is no picture.
    // With no name to quote, the message goes straight from the vendor to the reason.
    QTest::newRow("an empty cell") << ""
                                   << "Row 2, Goog: no picture name";
    QTest::newRow("outside the folder")
        << "../p.png" << row.arg("../p.png") + "leads outside the picture folder";
    QTest::newRow("a folder") << "sub" << row.arg("sub") + "not readable: Is a directory";
}

// One bad picture anywhere and nothing is made; what is wrong is told with its row.
void GenerationTest::makesNothingWhenAnyPictureCannotBeEmbedded() {
    QFETCH(QString, cell);
    QFETCH(QString, told);
    Fixture f;
    const QByteArray good = testing::rgbPng(8, 8);
    f.workspace.write("p.png", good);
    f.workspace.write("empty.png", "");
    // A PNG ends with a 12-byte IEND chunk, so 30 bytes take that and 18 bytes before it. The
    // header at the front stays, which is why the reason differs from that for text.png.
    f.workspace.write("cut.png", good.left(good.size() - 30));
    f.workspace.write("text.png", "1;U+1F600;image001.png");
    f.workspace.write("face.txt", good);
    // Written only so that the folder sub exists for a cell to name.
    f.workspace.write("sub/keep", "");
    // The bad cell sits in the middle row and in the second vendor's column, with good pictures
    // before and after it, so a check of only the first or last row would miss it.
    f.row("c1", "p.png", "p.png");
    f.row("c2", "p.png", cell);
    f.row("c3", "p.png", "p.png");
    QVERIFY(!f.generate({appl, goog}));
    QCOMPARE(f.told, QStringList{told});
}

// Every problem, in row order and in vendor order within a row, a long value first.
void GenerationTest::tellsProblemsInRowOrder() {
    Fixture f;
    f.workspace.write("p.png", testing::rgbPng());
    f.row("c", "a.png", "b.png");
    // This row has both kinds of problem: a code of 200 characters, over the 128 kept, and a
    // missing Goog file. a.png is missing in row 1 too and is told again here, once per cell that
    // names it.
    f.row(QString(200, u'c'), "p.png", "a.png");
    for (int row = 0; row < 1000; ++row)  // more than one batch of files to read
        f.row("c", QStringLiteral("many%1.png").arg(row), "p.png");
    f.row("c", "p.png", "z.png");
    QVERIFY(!f.generate({appl, goog}));
    // Row 1 gives 2, row 2 gives 2, the thousand rows one each and the last row 1: 2 + 2 + 1000 +
    // 1 = 1005. The last row is number 1 + 1 + 1000 + 1 = 1003.
    QCOMPARE(f.told.size(), 1005);
    QCOMPARE(f.told.mid(0, 4), (QStringList{"Row 1, Appl, \"a.png\": missing file",
                                            "Row 1, Goog, \"b.png\": missing file",
                                            QStringLiteral("Row 2: %1 too long").arg(codeField),
                                            "Row 2, Goog, \"a.png\": missing file"}));
    QCOMPARE(f.told[4], QStringLiteral("Row 3, Appl, \"many0.png\": missing file"));
    QCOMPARE(f.told.last(), QStringLiteral("Row 1003, Goog, \"z.png\": missing file"));
}

void GenerationTest::checkCountsEachVendor() {
    Fixture f;
    f.workspace.write("p.png", testing::rgbPng());
    f.row("c", "p.png", "gone.png");
    f.row("c", "-", "p.png");
    f.row("c", "\u2014", "gone.png");
    const std::vector<VendorTally> tallies = f.check({appl, goog});
    QCOMPARE(tallies.size(), size_t(2));
    QCOMPARE(checkSummary(tallies[0]), QStringLiteral("Appl: 1 row with a picture, 2 without, "
                                                      "0 problems"));
    // A row counts as having a picture when its cell names one, even if the file is missing. So
    // gone.png in rows 1 and 3 adds to both the 3 rows and the 2 problems.
    QCOMPARE(checkSummary(tallies[1]), QStringLiteral("Goog: 3 rows with a picture, 0 without, "
                                                      "2 problems"));
    QCOMPARE(f.told.size(), 2);
}

void GenerationTest::summarises_data() {
    QTest::addColumn<std::vector<int>>("without");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("summary");
    // The enum travels through the test table as an int and is cast back in summarises.
    const int shortened = int(RowList::Shortened);
    QTest::newRow("every row with a picture")
        << std::vector<int>{} << shortened << "Goog: 3 records, no rows without a picture";
    QTest::newRow("one row") << std::vector<int>{7} << shortened
                             << "Goog: 3 records, 1 row without a picture: 7";
    // Neighbouring rows are joined, even just two of them, as in 25-26. The count before the list
    // is of rows, not of entries: 2 singles, 3 in 20-22 and 2 in 25-26 make 7.
    QTest::newRow("runs and singles") << std::vector<int>{3, 17, 20, 21, 22, 25, 26} << shortened
                                      << "Goog: 3 records, 7 rows without a picture: "
                                         "3, 17, 20-22, 25-26";
    // The even numbers from 2 to 40 are 20 rows with no neighbours, so nothing can be joined: ten
    // are listed and the other ten only counted.
    std::vector<int> scattered;
    for (int row = 2; row <= 40; row += 2)
        scattered.push_back(row);
    QTest::newRow("shortened") << scattered << shortened
                               << "Goog: 3 records, 20 rows without a picture: 2, 4, 6, 8, 10, 12, "
                                  "14, 16, 18, 20, \u2026 and 10 more rows";
    // Eleven separate rows, one more than the shortened list above shows, so leaving out the limit
    // makes a difference.
    QTest::newRow("whole") << std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22}
                           << int(RowList::Whole)
                           << "Goog: 3 records, 11 rows without a picture: 2, 4, 6, 8, 10, 12, "
                              "14, 16, 18, 20, 22";
}

void GenerationTest::summarises() {
    QFETCH(std::vector<int>, without);
    QFETCH(int, length);
    QFETCH(QString, summary);
    // The tally is given directly, with 3 as its number of records, so the wording is tested
    // without making any.
    QCOMPARE(generationSummary({goog, 3, without, 0}, RowList(length)), summary);
}

void GenerationTest::fileRowsAreTheGridsRows_data() {
    QTest::addColumn<QByteArray>("chart");
    QTest::addColumn<bool>("markup");
    // Mixes CRLF and LF line ends, an empty line, a line of four cells and one of eleven, so both
    // ways of splitting must agree on short, long and missing cells.
    const QByteArray chart =
        "\xE2\x84\x96;Code;Appl\r\n1;U+1F600;;x;;;;;;grinning\r\n\r\n;;\xE2\x80\x94;\n4;c;a;b;c;d;"
        "e;f;g;n;extra\nTotal\n";
    QTest::newRow("as split") << chart << false;
    QTest::newRow("marked up") << chart << true;
    // FF FE marks little-endian UTF-16, and utf16() gives units in the host's byte order, so the
    // two fit on a little-endian host. The length is doubled because size() counts 16-bit units
    // and QByteArray wants bytes.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE") +
                                   QByteArray(reinterpret_cast<const char*>(
                                                  QString::fromUtf8(chart).utf16()),
                                              QString::fromUtf8(chart).size() * 2)
                            << true;
    // The code cell has 5000 characters. Whichever rows the grid reports as cut, the file rows
    // must report too.
    QTest::newRow("a long line") << QByteArray("h\n1;") + QByteArray(5000, 'c') + ";x\n2;c\nend\n"
                                 << true;
}

// The batch tool walks a chart file's rows without a grid; they are the rows the window splits
// and marks up.
void GenerationTest::fileRowsAreTheGridsRows() {
    QFETCH(QByteArray, chart);
    QFETCH(bool, markup);
    const TextTable table = cutIntoLines(decodeText(chart));
    const int rowBound = chart::rowBoundOf(table.lineCount);
    SourceGrid grid = SourceGrid::forChart();
    ChartLines lines(table.text, table.lineCount);
    const std::vector<int> cutRows = splitIntoGrid(lines, grid);
    // Has to come after the split, because markup fills only cells that are empty, and before it
    // they all are.
    if (markup) markupEmptyCells(grid, rowBound);
    // An empty optional leaves the cells as split; a default Markup gives numbered names, like the
    // call on the grid above.
    const ChartFileRows fileRows(chart, markup ? std::optional<Markup>(Markup()) : std::nullopt);
    QCOMPARE(fileRows.rowBound(), rowBound);
    QCOMPARE(fileRows.cutRows(), cutRows);
    QList<std::array<QString, chart::columnCount>> fromFile, fromGrid;
    auto keep = [](QList<std::array<QString, chart::columnCount>>& rows) {
        return [&rows](const ChartRow& row) {
            std::array<QString, chart::columnCount> cells;
            // toString copies the text out, so what is kept does not depend on the row after the
            // callback returns.
            for (int column = 0; column < chart::columnCount; ++column)
                cells[size_t(column)] = row.cell(column).toString();
            rows.append(cells);
        };
    };
    // The grid's names are fixed by now, but the file's are made while walking. If numbering went
    // on from the first walk instead of starting again, the second would differ from the grid.
    for (int walk = 0; walk < 2; ++walk)  // every walk alike
        fileRows.forEach(keep(fromFile));
    GridRows(grid, rowBound).forEach(keep(fromGrid));
    GridRows(grid, rowBound).forEach(keep(fromGrid));
    // Rows run from 1 to rowBound - 1, and both lists hold two walks. Without this check two empty
    // lists would also compare equal.
    QCOMPARE(fromFile.size(), 2 * (rowBound - 1));
    QCOMPARE(fromFile, fromGrid);
}

// Starts the tests with a QCoreApplication only, so nothing here may need a window or a display.
QTEST_GUILESS_MAIN(GenerationTest)
#include "tst_generation.moc"
