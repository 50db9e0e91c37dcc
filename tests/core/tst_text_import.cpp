// Reading a chart: decoding, cutting into lines, splitting into the source grid.

#include "chart/source_grid.h"
#include "chart/table_split.h"
#include "chart/text_decoding.h"
#include "chart/text_table.h"
#include "core/error.h"
#include "fixtures.h"

#include <QTest>

#include <functional>

using namespace zephrane;

namespace {

// Splits a text into the grid as its lines cut it; gives the rows whose line was cut.
std::vector<int> split(const QString& text, SourceGrid& grid) {
    // The text is cut first so that its line breaks are all LF and its lines counted; ChartLines
    // then hands those lines to splitIntoGrid. The grid belongs to the caller and is reused
    // between calls, which is how the tests below check that an earlier split leaves nothing
    // behind.
    const TextTable table = cutIntoLines(text);
    ChartLines lines(table.text, table.lineCount);
    return splitIntoGrid(lines, grid);
}

}  // namespace

// Follows a chart from bytes to cells in the order of its slots: decoding, the refusal of NULs,
// line breaks, loading from a file, splitting a line, and the grid. Cells are addressed column
// first, then row, so cell(1, 2) is the second field of the row below row 1.
class TextImportTest : public QObject {
    Q_OBJECT

  private slots:
    void decodes_data();
    void decodes();
    void markedUtf8WithInvalidSequenceFails();
    void aNulFailsTheChart_data();
    void aNulFailsTheChart();
    void cutsLines_data();
    void cutsLines();
    void loadsFileOrNamesItInTheMessage();
    void saysWhenAChartIsReadAsWindows1252_data();
    void saysWhenAChartIsReadAsWindows1252();
    void splitsLine_data();
    void splitsLine();
    void splitsRowsOneToBoundMinusOne();
    void splitFollowsTheTextAsItNowStands();
    void splitReplacesEveryCellOfARow();
    void splitCutsLongLines();
    void splitWithNothingLoadedFillsOnlyCaptions();
    void rowCountRule_data();
    void rowCountRule();
    void cellsOutsideTheCountsAreKept();
};

void TextImportTest::decodes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The last character lies beyond U+FFFF and takes two UTF-16 units, so the sample also shows
    // whether surrogate pairs survive each encoding.
    const QString sample = QStringLiteral("\u2116;caf\u00e9 \U0001F600");
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF") + sample.toUtf8() << sample;
    // The string's units are taken as they lie in memory, two bytes each, which is little-endian
    // only on a little-endian machine. The big-endian bytes below are built by hand: U+2116
    // becomes 21, then 16.
    QTest::newRow("UTF-16 LE mark")
        << QByteArray("\xFF\xFE") +
               QByteArray(reinterpret_cast<const char*>(sample.utf16()), sample.size() * 2)
        << sample;
    QByteArray bigEndian("\xFE\xFF");
    for (QChar unit : sample) {
        bigEndian.append(char(unit.unicode() >> 8));
        bigEndian.append(char(unit.unicode() & 0xFF));
    }
    QTest::newRow("UTF-16 BE mark") << bigEndian << sample;
    QTest::newRow("no mark, valid UTF-8") << sample.toUtf8() << sample;
    // An E9 followed by a space is not valid UTF-8, and without a mark the whole text then falls
    // back to Windows-1252. There 80 is the euro sign and 96 the en dash, while 81 has no
    // character and comes through as U+0081.
    QTest::newRow("no mark, Windows-1252")
        << QByteArray("caf\xE9 \x80\x96\x81") << QStringLiteral("caf\u00e9 \u20ac\u2013\u0081");
    // Only the first mark is taken off. A second one is part of the text and stays as U+FEFF.
    QTest::newRow("mark inside the text stays")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QStringLiteral("\uFEFFx");
    // After the mark come one full unit and a single byte left over, which turns into U+FFFD
    // instead of being dropped. The literal is in two pieces because the a would otherwise be read
    // as another hex digit of \xFE, and its length is given because it holds a zero byte.
    QTest::newRow("odd byte count") << QByteArray(
                                           "\xFF\xFE"
                                           "a\0b",
                                           5)
                                    << QStringLiteral("a\uFFFD");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("only a mark") << QByteArray("\xEF\xBB\xBF") << QString();
}

void TextImportTest::decodes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeText(bytes), text);
}

void TextImportTest::markedUtf8WithInvalidSequenceFails() {
    try {
        // C3 opens a sequence of two bytes, but 28 cannot continue it. The mark has already
        // declared the text UTF-8, so there is no falling back to Windows-1252 as there is for a
        // text without one.
        decodeText(QByteArray("\xEF\xBB\xBFgood \xC3\x28 bad"));
        QFAIL("an invalid sequence was taken");
    } catch (const Error& error) {
        QCOMPARE(error.message(),
                 QStringLiteral(
                     "The text begins with the UTF-8 byte-order mark but is not valid UTF-8"));
    }
}

// A NUL would end the text early and drop every row after it without a word, and NULs at the
// end are what a damaged file holds: the chart is refused, by both roads a chart's bytes take,
// with the NUL's line, wherever it is.
void TextImportTest::aNulFailsTheChart_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::newRow("in the first line") << QByteArray("ab\0cd", 5) << 1;
    QTest::newRow("after CR LF, lone CR and LF") << QByteArray("a\r\nb\rc\nd\0e", 10) << 4;
    // The FF after the NUL makes the bytes invalid as UTF-8, but the NUL must still be what is
    // reported, not hidden behind the fallback to Windows-1252.
    QTest::newRow("invalid UTF-8 after it") << QByteArray("caf\xC3\xA9\0\xFF", 7) << 1;
    QTest::newRow("UTF-16 LE") << QByteArray(
                                      "\xFF\xFE"
                                      "a\0\n\0b\0\0\0c\0",
                                      12)
                               << 2;
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF\n\n\0x", 7) << 3;
    QTest::newRow("NULs, then a last byte") << QByteArray("a\0\0\0\0\0\0\x01", 8) << 1;
    // A zero-filled tail, as a crash leaves a file cut short.
    QTest::newRow("NULs at the end") << QByteArray("ab\0\0\0", 5) << 1;
    QTest::newRow("NULs and line breaks at the end") << QByteArray("ab\n\0\0\r\n\0", 7) << 2;
    QTest::newRow("NULs at the end of UTF-16") << QByteArray(
                                                      "\xFF\xFE"
                                                      "a\0\0\0\0\0",
                                                      8)
                                               << 1;
    // The NULs come after 101 characters, so a search that covers only the start of the text would
    // miss them. The é in the middle takes two bytes in UTF-8 and keeps the text from being pure
    // ASCII.
    const QString longText = QString(70, u'a') + u'\u00e9' + QString(30, u'b');
    QByteArray longUtf16LE("\xFF\xFE");
    QByteArray longUtf16BE("\xFE\xFF");
    for (QChar unit : longText + QString(3, QChar(0))) {
        longUtf16LE.append(char(unit.unicode() & 0xFF)).append(char(unit.unicode() >> 8));
        longUtf16BE.append(char(unit.unicode() >> 8)).append(char(unit.unicode() & 0xFF));
    }
    QTest::newRow("NULs far into UTF-16 LE") << longUtf16LE << 1;
    QTest::newRow("NULs far into UTF-16 BE") << longUtf16BE << 1;
    QTest::newRow("NULs far into UTF-8") << longText.toUtf8() + QByteArray(4, '\0') << 1;
}

void TextImportTest::aNulFailsTheChart() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    const QString expected =
        QStringLiteral("The chart holds a NUL character in line %1: a chart is plain text")
            .arg(line);
    // Both readers must refuse the same bytes with the same message, so that it does not matter
    // which one meets the chart first. std::function gives the two lambdas one type, which the
    // list needs.
    for (const auto& read : {std::function<void()>([&] { decodeText(bytes); }),
                             std::function<void()>([&] { findEncoding(bytes); })}) {
        try {
            read();
            QFAIL("a text with a NUL was read");
        } catch (const Error& error) {
            QCOMPARE(error.message(), expected);
        }
    }
}

void TextImportTest::cutsLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<int>("count");
    QTest::newRow("LF") << "a\nb"
                        << "a\nb" << 2;
    QTest::newRow("CR LF") << "a\r\nb\r\n"
                           << "a\nb" << 2;
    QTest::newRow("lone CR") << "a\rb"
                             << "a\nb" << 2;
    // Only CR followed by LF is one break. In the other order each stands for itself, with an
    // empty line between them.
    QTest::newRow("LF CR is two breaks") << "a\n\rb"
                                         << "a\n\nb" << 3;
    QTest::newRow("final break adds no line") << "a\nb\n"
                                              << "a\nb" << 2;
    // Just one final break is dropped: "a\n\n" is the line a and an empty line, so its text keeps
    // one break and the count is 2.
    QTest::newRow("two final breaks") << "a\n\n"
                                      << "a\n"
                                      << 2;
    QTest::newRow("empty") << ""
                           << "" << 0;
    // Gives the same empty text as no input at all, yet one line instead of none. The count has to
    // be kept beside the text, as it cannot be worked out from it.
    QTest::newRow("only a break") << "\r\n"
                                  << "" << 1;
    QTest::newRow("mixed") << "a\r\r\nb\nc"
                           << "a\n\nb\nc" << 4;
}

void TextImportTest::cutsLines() {
    QFETCH(QString, text);
    QFETCH(QString, lines);
    QFETCH(int, count);
    const TextTable table = cutIntoLines(text);
    QCOMPARE(table.text, lines);
    QCOMPARE(table.lineCount, qsizetype(count));
}

void TextImportTest::loadsFileOrNamesItInTheMessage() {
    testing::Workspace workspace;
    const QString path = workspace.write("chart.csv", "h\r\n1;a\r\n2;b\r\n");
    const TextTable table = loadTextTable(path);
    // Three lines, not four: the CR LF that ends the file does not open another.
    QCOMPARE(table.lineCount, qsizetype(3));
    try {
        loadTextTable(workspace.path("missing.csv"));
        QFAIL("a missing file was read");
    } catch (const Error& error) {
        QCOMPARE(error.message(),
                 QStringLiteral("Cannot open file \"%1\". No such file or directory")
                     .arg(workspace.path("missing.csv")));
    }
}

void TextImportTest::saysWhenAChartIsReadAsWindows1252_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("note");
    QTest::newRow("UTF-8") << QByteArray("h\n1;\xE2\x80\x94\n") << QString();
    // The mark settles the encoding, so the E9 byte is half of a UTF-16 unit, not a stray byte,
    // and there is nothing to note.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFEh\0\n\0\xE9\0", 8) << QString();
    QTest::newRow("one stray byte in line 3")
        << QByteArray("h\n1;\xE2\x80\x94\n2;caf\xE9\n3;\xE2\x80\x94\n")
        << "Line 3 of the chart is not UTF-8, so the chart was read as Windows-1252";
    QTest::newRow("a UTF-8 sequence cut at a line's end")
        << QByteArray("h\n1;\xE2\x80\n\x94")
        << "Line 2 of the chart is not UTF-8, so the chart was "
           "read as Windows-1252";
}

// One stray byte makes a UTF-8 chart Windows-1252, every "—" then "â€”": both readers say which
// line is to blame.
void TextImportTest::saysWhenAChartIsReadAsWindows1252() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, note);
    testing::Workspace workspace;
    QCOMPARE(loadTextTable(workspace.write("chart.csv", bytes)).note, note);
    // ChartLines works from the bytes themselves, without the file or the table, and must still
    // arrive at the same note.
    QCOMPARE(ChartLines(bytes).note(), note);
}

void TextImportTest::splitsLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("ten fields") << "1;U+1F600;;;;;;;;grinning face"
                                << QStringList{"1", "U+1F600", "", "", "",
                                               "",  "",        "", "", "grinning face"};
    // A line has one piece more than it has semicolons, so a semicolon at the end adds an empty
    // piece, and an empty line is one empty piece, not none.
    QTest::newRow("trailing semicolon") << "a;b;" << QStringList{"a", "b", ""};
    QTest::newRow("empty line") << "" << QStringList{""};
    // Quotation marks are ordinary characters here: the semicolon between them still separates,
    // and the marks stay in the pieces.
    QTest::newRow("no quoting") << "\"a;b\";c" << QStringList{"\"a", "b\"", "c"};
    QTest::newRow("only semicolons") << ";;" << QStringList{"", "", ""};
}

void TextImportTest::splitsLine() {
    QFETCH(QString, line);
    QFETCH(QStringList, pieces);
    // The pieces are views into the line's characters and own nothing, so the line has to outlive
    // them. They are copied into strings only for the comparison.
    std::vector<QStringView> found;
    splitLine(line, found);
    QStringList texts;
    for (QStringView piece : found)
        texts.append(piece.toString());
    QCOMPARE(texts, pieces);
}

void TextImportTest::splitsRowsOneToBoundMinusOne() {
    const TextTable table = cutIntoLines("caption\n1;a\n2;b\n3;c");
    SourceGrid grid = SourceGrid::forChart();
    split(table.text, grid);
    QCOMPARE(grid.cell(0, 0), QStringLiteral("\u2116"));
    QCOMPARE(grid.cell(9, 0), QStringLiteral("CLDR Short Name"));
    QCOMPARE(grid.cell(1, 1), QStringLiteral("a"));
    QCOMPARE(grid.cell(1, 2), QStringLiteral("b"));
    QCOMPARE(grid.cell(0, 3), QString());  // the last line is never split

    // Splitting again gives the same grid.
    split(table.text, grid);
    QCOMPARE(grid.cell(1, 2), QStringLiteral("b"));
}

// A text edited down, or up, is split as it now stands: no row of the earlier split stays, and
// the rows follow the lines.
void TextImportTest::splitFollowsTheTextAsItNowStands() {
    SourceGrid grid = SourceGrid::forChart();
    split(QStringLiteral("caption\n1;a\n2;b\n3;c\n4;d\nlast"), grid);
    QCOMPARE(grid.cell(1, 4), QStringLiteral("d"));
    // Row 2 now holds the line that begins with 3: a row is set by the line's position, not by the
    // number in its first field. Rows 3 and 4 of the longer text have to be emptied.
    split(QStringLiteral("caption\n1;a\n3;c\nlast"), grid);
    QCOMPARE(grid.cell(1, 2), QStringLiteral("c"));
    QCOMPARE(grid.cell(0, 3), QString());
    QCOMPARE(grid.cell(1, 4), QString());
    // A line break at the very end adds no line, as in a file.
    split(QStringLiteral("caption\n1;a\n2;b\n"), grid);
    QCOMPARE(grid.cell(1, 1), QStringLiteral("a"));
    // The text has three lines, since the final break adds none, so "2;b" is the last one and is
    // not split. Row 2 must also have lost the c of the split before.
    QCOMPARE(grid.cell(1, 2), QString());
}

// A line edited shorter leaves nothing of what its row held: no name or picture of an earlier
// split is generated under it.
void TextImportTest::splitReplacesEveryCellOfARow() {
    SourceGrid grid = SourceGrid::forChart();
    split(QStringLiteral("caption\n1;U+1F600;image001.png;;;;;;;grinning face\nlast"), grid);
    // A cell past the columns that the chart fills. Splitting has to clear the whole row, not just
    // overwrite as many cells as the new line has fields.
    grid.setCell(12, 1, u"beyond the columns");
    split(QStringLiteral("caption\n1;code;x\nlast"), grid);
    QCOMPARE(grid.cell(1, 1), QStringLiteral("code"));
    QCOMPARE(grid.cell(2, 1), QStringLiteral("x"));
    QCOMPARE(grid.cell(9, 1), QString());
    QCOMPARE(grid.cell(12, 1), QString());
}

void TextImportTest::splitCutsLongLines() {
    // The first semicolon, at index 4095, still separates, which leaves 4095 characters in the
    // first cell. The x at 4096 must already be gone, or it would show in the second cell. The row
    // is reported as cut, so the caller can tell that text was lost.
    QString line(5000, u'x');
    line[4095] = u';';
    line[4097] = u';';  // past the cut: not a separator any more
    SourceGrid grid = SourceGrid::forChart();
    QCOMPARE(split(QStringLiteral("caption\n") + line + QStringLiteral("\nlast"), grid),
             std::vector<int>{1});
    QCOMPARE(grid.cell(0, 1).size(), qsizetype(4095));
    QCOMPARE(grid.cell(1, 1), QString());
    QCOMPARE(grid.cell(2, 1), QString());
}

void TextImportTest::splitWithNothingLoadedFillsOnlyCaptions() {
    // The only line is both the first and the last, so no row is filled from it.
    SourceGrid grid = SourceGrid::forChart();
    split(QStringLiteral("text that is never split"), grid);
    QCOMPARE(grid.cell(3, 0), QStringLiteral("Goog"));
    QCOMPARE(grid.cell(0, 1), QString());
}

void TextImportTest::rowCountRule_data() {
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("fixedRows");
    QTest::newRow("many") << 99 << 99 << 1;
    QTest::newRow("two") << 2 << 2 << 1;
    // The caption row is fixed only while at least one other row is left beside it. A request
    // below one is raised to one row, and that counts as a single row does.
    QTest::newRow("one drops the caption row") << 1 << 1 << 0;
    QTest::newRow("zero") << 0 << 1 << 0;
    QTest::newRow("negative") << -1 << 1 << 0;
}

void TextImportTest::rowCountRule() {
    QFETCH(int, requested);
    QFETCH(int, rows);
    QFETCH(int, fixedRows);
    SourceGrid grid = SourceGrid::forChart();
    grid.setRowCount(requested);
    QCOMPARE(grid.rowCount(), rows);
    QCOMPARE(grid.fixedRows(), fixedRows);
    // Nothing brings the caption row back.
    grid.setRowCount(500);
    QCOMPARE(grid.fixedRows(), fixedRows);
}

void TextImportTest::cellsOutsideTheCountsAreKept() {
    SourceGrid grid = SourceGrid::forChart();
    grid.setCell(3, 50, u"far");
    // The count says how many rows are in use, not which are stored: row 50 lies outside three
    // rows and can still be read, and it is there unchanged when the count grows again.
    grid.setRowCount(3);
    QCOMPARE(grid.cell(3, 50), QStringLiteral("far"));
    grid.setRowCount(100);
    QCOMPARE(grid.cell(3, 50), QStringLiteral("far"));
    QCOMPARE(grid.cell(4, 50), QString());
    // Reading far outside anything that was set gives an empty string, so callers need not check
    // the range first.
    QCOMPARE(grid.cell(3, 1000), QString());
    // Setting empty text clears the row's last cell. The row must still accept a new cell
    // afterwards, which the next lines check in another column.
    grid.setCell(3, 50, u"");  // the row holds nothing now
    QCOMPARE(grid.cell(3, 50), QString());
    grid.setCell(0, 50, u"again");
    QCOMPARE(grid.cell(0, 50), QStringLiteral("again"));
}

QTEST_GUILESS_MAIN(TextImportTest)
#include "tst_text_import.moc"
