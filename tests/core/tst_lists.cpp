// The published emoji lists as input: a saved page read by its captions in its variations, the
// test file, what a file is told by its content, and the import's all-or-nothing folder.

#include "chart/code_folders.h"
#include "core/error.h"
#include "fixtures.h"
#include "list_page.h"
#include "lists/drawn_pictures.h"
#include "lists/list_chart.h"
#include "lists/list_import.h"
#include "lists/list_kind.h"
#include "lists/page_columns.h"
#include "lists/page_reader.h"
#include "lists/strict_base64.h"
#include "lists/test_file_chart.h"
#include "lists/test_file_reader.h"
#include "png_fixtures.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// Builds small pages, test files and charts from byte strings, writes them to a temporary
// workspace where a path is needed, and compares what the readers and the import give with values
// worked out by hand. Rows go from the page helpers through readPage(), which gathers what the
// listener is told into a Read that the reader tests inspect. The import and drawing tests go
// through the public requests instead, and look at the folder left behind as well as the text
// returned. Expected line numbers rest on the fixed head that pageOf() writes, so a change there
// moves them throughout. The layout type is registered here, outside any namespace, so that it can
// be a column of test data.
Q_DECLARE_METATYPE(zephrane::testing::ListPageLayout)

using namespace zephrane;
using namespace zephrane::lists;

namespace {

// What a reader gave.
struct Read {
    // In the order the reader handed them over, which the tests rely on when they index them.
    std::vector<ListRow> rows;
    // Kept apart from the rows, as a reader can give both: the rows before a fault stay although
    // the fault is told.
    std::vector<ListProblem> problems;
};

// `afterFirstRow` is done to the file once the first row is read.
Read readPage(const QByteArray& page,
              const std::function<void(const QString&)>& afterFirstRow = nullptr) {
    // The workspace must live until the reading is done, as the file in it is read by descriptor
    // and can be changed by path meanwhile.
    testing::Workspace workspace;
    const QString path = workspace.write("page.html", page);
    // readListPage() takes an open descriptor, not a path. The path is kept beside it so that a
    // test can change the same file through another handle while this one is being read.
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    Read read;
    ListListener listener;
    listener.row = [&](ListRow&& row) { read.rows.push_back(std::move(row)); };
    listener.problem = [&](ListProblem&& problem) { read.problems.push_back(std::move(problem)); };
    // The reader calls this as it goes, and true tells it to carry on, so a reading here is never
    // cancelled. The hook runs on any call made while exactly one row has been taken. That may be
    // more than once, so a hook must bear being repeated; it does not run if two rows arrive
    // between calls.
    listener.goOn = [&](qint64) {
        if (afterFirstRow && read.rows.size() == 1) afterFirstRow(path);
        return true;
    };
    // The size given is that of the bytes written above, fixed before the reading starts. A hook
    // that changes the file therefore leaves the reader with a size that no longer describes it.
    // The callbacks fill `read` through references, so it is complete once this returns.
    readListPage(file, page.size(), 0, listener);
    ::close(file);
    return read;
}

// The prefix says PNG whatever the bytes are. Tests use this to pass off "GIF89a" or "gmail" as a
// picture: the text is sound base64 in a sound URI, and only decoding the picture can tell.
QByteArray dataUri(const QByteArray& png) {
    return "data:image/png;base64," + png.toBase64();
}

// Seven columns, in the order in which emojiRow() writes its cells; the two must change together.
// Browser and GMail are there to be ignored, and they stand before and after the vendors so that a
// reader counting cells by position alone would go wrong. The columns count from 1 in messages:
// Appl is 4 and Goog is 5.
const QByteArray captions =
    "<tr><th class='rchars'>\xE2\x84\x96</th><th class='rchars'>Code</th>"
    "<th class='cchars'>Browser</th><th class='cchars'>Appl</th><th class='cchars'>Goog</th>"
    "<th class='cchars'>GMail</th><th class='cchars'>CLDR Short Name</th></tr>\n";

QByteArray emojiRow(int number, const QByteArray& code, const QByteArray& appl,
                    const QByteArray& goog, const QByteArray& name) {
    return "<tr><td class='rchars'>" + QByteArray::number(number) +
           "</td><td class='code'><a href='#x' name='x'>" + code +
           "</a></td><td class='chars'>"
           "x</td>" +
           appl + goog + "<td class='andr'><img src='" + dataUri("gmail") +
           "'></td><td class='name'>" + name + "</td></tr>\n";
}

// `cellClass` is there to show that a picture is found whatever further class its cell has, as
// with "andr alt".
QByteArray pictureCell(const QByteArray& png, const char* cellClass = "andr") {
    return QByteArray("<td class='") + cellClass + "'><img alt='x' class='imga' src='" +
           dataUri(png) + "'></td>";
}

QByteArray pageOf(const QByteArray& rows) {
    return "<!DOCTYPE html><html><head><meta charset='utf-8'></head><body><table>\n"
           "<tr><th colspan='7' class='bighead'>Smileys &amp; Emotion</th></tr>\n"
           "<tr><th colspan='7' class='mediumhead'>face-smiling</th></tr>\n" +
           captions + rows + "</table></body></html>\n";
}

// A page of three rows without pictures, the second named `name`.
QByteArray threeRows(const QByteArray& name) {
    return pageOf(emojiRow(1, "U+1F600", "<td></td>", "<td></td>", "one") +
                  emojiRow(2, "U+1F601", "<td></td>", "<td></td>", name) +
                  emojiRow(3, "U+1F602", "<td></td>", "<td></td>", "three"));
}

// The same with `bytes` at byte `at` of the page, at the start of the second name, after a
// comment that takes it there.
QByteArray threeRowsWith(const QByteArray& bytes, qsizetype at) {
    // The "@" marks the place, and must occur nowhere else in the page, as the replacement below
    // changes each one it finds.
    const QByteArray page = threeRows("@" + bytes + "two");
    // The comment's own marks take 7 bytes, 4 to open and 3 to close. With the "@" at byte 900 and
    // `at` 1,000, the padding is 93, and 900 + 4 + 93 + 3 puts the bytes at 1,000. `at` must lie
    // at least 7 bytes past the mark, or no padding can bring them there.
    const qsizetype padding = at - page.indexOf('@') - 7;
    return QByteArray(page).replace("@", "<!--" + QByteArray(padding, 'x') + "-->");
}

}  // namespace

// QtTest runs the private slots as tests, and a slot of the same name ending in _data fills the
// table that its test is run over, once for each row. A new test must be declared here to be run
// at all. The tests share no members, so none depends on another having run.
class ListsTest : public QObject {
    Q_OBJECT

  private slots:
    void base64IsDecodedStrictly_data();
    void base64IsDecodedStrictly();
    void columnsAreFoundByTheirCaptions_data();
    void columnsAreFoundByTheirCaptions();
    void readsThePageAsItIs();
    void captionRowsSetTheColumnsWhereverTheyStand();
    void aPageCutShortIsAProblem_data();
    void aPageCutShortIsAProblem();
    void aPageThatChangesWhileReadIsAProblem_data();
    void aPageThatChangesWhileReadIsAProblem();
    void pagesWithoutAListAreProblems_data();
    void pagesWithoutAListAreProblems();
    void everyRowIsTakenOrTold_data();
    void everyRowIsTakenOrTold();
    void bytesThatAreNotUtf8AreProblems_data();
    void bytesThatAreNotUtf8AreProblems();
    void charactersAcrossTheReadsAreWhole_data();
    void charactersAcrossTheReadsAreWhole();
    void deepNestingIsAProblem_data();
    void deepNestingIsAProblem();
    void picturesPastTheParsersOwnLimitAreRead();
    void codesThatAreNoCharactersAreProblems_data();
    void codesThatAreNoCharactersAreProblems();
    void readsTheTestFile();
    void aTestFileIsReadStrictly_data();
    void aTestFileIsReadStrictly();
    void testFileChartIsTheProgramsChartForm();
    void kindIsToldByContent_data();
    void kindIsToldByContent();
    void importWritesTheChartAndPictures_data();
    void importWritesTheChartAndPictures();
    void importIsAllOrNothing_data();
    void importIsAllOrNothing();
    void importListsTheFirstProblemsAndCountsTheRest_data();
    void importListsTheFirstProblemsAndCountsTheRest();
    void importRefusesAnExistingFolder();
    void cancelLeavesNothing_data();
    void cancelLeavesNothing();
    void fontsDrawThePicturesOfTheChartsCodes();
    void fontPicturesAreAllOrNothing_data();
    void fontPicturesAreAllOrNothing();
};

void ListsTest::base64IsDecodedStrictly_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("sound");
    // No text at all is sound and decodes to no bytes. The others cover the lengths that padding
    // tells apart: one byte with two signs, two bytes with one sign, three with none, and four,
    // which starts a second group.
    for (const char* sound : {"", "QQ==", "QUI=", "QUJD", "QUJDRA=="})
        QTest::newRow(sound) << QByteArray(sound) << true;
    QTest::newRow("a picture") << testing::palettePng().png.toBase64() << true;
    // Padding that is missing, too long, in the middle or followed by more; white space; and the
    // two signs of the URL alphabet. Four spaces before or after "QUJD" make eight characters, so
    // a check that the length divides by four would let them through.
    for (const char* broken : {"Q!==", "QQ=", "QQ", "Q===", "====", "QQ=A", "QUJD=", "QQ==QQ==",
                               "QUJD\n", " QUJD", "    QUJD", "QUJD    ", "QU JD", "QUJ-", "QUJ_"})
        QTest::newRow(broken) << QByteArray(broken) << false;
}

void ListsTest::base64IsDecodedStrictly() {
    QFETCH(QByteArray, text);
    QFETCH(bool, sound);
    // The optional tells refused text from text that decodes to nothing: for "" it has a value,
    // and the value is empty.
    const std::optional<QByteArray> decoded = decodeStrictBase64(text);
    QCOMPARE(decoded.has_value(), sound);
    // Qt's own decoder skips characters it does not know, so it can serve as the measure for sound
    // text only.
    if (sound) QCOMPARE(*decoded, QByteArray::fromBase64(text));
}

void ListsTest::columnsAreFoundByTheirCaptions_data() {
    QTest::addColumn<QString>("caption");
    // The kind is held as an int, since the enumeration is not registered as a type for test data.
    // The vendor is its index in the chart's order, Appl 0 to Sams 6, and -1 for a column that is
    // no vendor's.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("vendor");
    QTest::newRow("number") << QStringLiteral("\u2116") << int(PageColumn::Number) << -1;
    QTest::newRow("code") << QStringLiteral(" Code ") << int(PageColumn::Code) << -1;
    QTest::newRow("name") << QStringLiteral("CLDR Short Name") << int(PageColumn::Name) << -1;
    QTest::newRow("vendor") << QStringLiteral("Appl") << int(PageColumn::Vendor) << 0;
    QTest::newRow("last vendor") << QStringLiteral("Sams") << int(PageColumn::Vendor) << 6;
    // One trailing mark, a superscript letter or a dot, still leaves the vendor's caption. An
    // ordinary letter does not, which "Apple" below checks, and letter case counts, which "appl"
    // checks.
    QTest::newRow("superscript mark")
        << QStringLiteral("Appl\u1D48") << int(PageColumn::Vendor) << 0;
    QTest::newRow("trailing dot") << QStringLiteral("Twtr.") << int(PageColumn::Vendor) << 4;
    QTest::newRow("browser") << QStringLiteral("Browser") << int(PageColumn::Ignored) << -1;
    QTest::newRow("carrier") << QStringLiteral("GMail") << int(PageColumn::Ignored) << -1;
    QTest::newRow("letter case") << QStringLiteral("appl") << int(PageColumn::Ignored) << -1;
    QTest::newRow("more than a mark") << QStringLiteral("Apple") << int(PageColumn::Ignored) << -1;
}

void ListsTest::columnsAreFoundByTheirCaptions() {
    QFETCH(QString, caption);
    QFETCH(int, kind);
    QFETCH(int, vendor);
    const PageColumn column = pageColumnOf(caption);
    QCOMPARE(int(column.kind), kind);
    QCOMPARE(column.vendor, vendor);
}

void ListsTest::readsThePageAsItIs() {
    const QByteArray a = testing::rgbaPng(8, 8);
    const QByteArray b = testing::palettePng().png;
    const Read read = readPage(pageOf(
        emojiRow(1, "U+1F600", pictureCell(a), pictureCell(b, "andr alt"), " grinning face ") +
        // A miss cell, a dash, a picture that is not a PNG data URI: no picture.
        emojiRow(2, "U+1F468 U+200D U+1F469", "<td class='andr miss'>\xE2\x80\x94</td>",
                 "<td class='andr'><img src='../images/x.png'></td>",
                 "Caf&eacute; &amp; &#x1F600;\n") +
        emojiRow(3, "U+2764 U+FE0F", "<td>-</td>",
                 "<td><img src='data:image/gif;base64,R0lG'></td>", "red heart")));
    // A dash, a link to a picture file and a GIF data URI are cells without a picture, not faults,
    // so nothing is told of them.
    QCOMPARE(read.problems.size(), size_t(0));
    QCOMPARE(read.rows.size(), size_t(3));
    QCOMPARE(read.rows[0].number, QStringLiteral("1"));
    QCOMPARE(read.rows[0].code, QStringLiteral("U+1F600"));
    QCOMPARE(read.rows[0].name, QStringLiteral("grinning face"));
    // The reader hands a picture on as the base64 text it found; decoding is left to the caller.
    QCOMPARE(QByteArray::fromBase64(read.rows[0].pictures[0]), a);
    QCOMPARE(QByteArray::fromBase64(read.rows[0].pictures[1]), b);
    QCOMPARE(read.rows[1].code, QStringLiteral("U+1F468 U+200D U+1F469"));
    // Entities are resolved, and the white space at the ends is dropped: the name was written with
    // a line feed after the last character.
    QCOMPARE(read.rows[1].name, QStringLiteral("Caf\u00E9 & \U0001F600"));
    for (const ListRow& row : read.rows) {
        // The carriers' column is no vendor's, though it holds pictures.
        for (int vendor = 2; vendor < chart::vendorCount; ++vendor)
            QVERIFY(row.pictures[size_t(vendor)].isEmpty());
    }
    QVERIFY(read.rows[1].pictures[0].isEmpty() && read.rows[1].pictures[1].isEmpty());
    QVERIFY(read.rows[2].pictures[0].isEmpty() && read.rows[2].pictures[1].isEmpty());
    QCOMPARE(read.rows[2].line, qint64(8));
}

void ListsTest::captionRowsSetTheColumnsWhereverTheyStand() {
    const QByteArray png = testing::rgbPng();
    // Older captions, the vendors in another order, under a group head of their own.
    const QByteArray second =
        "<tr><th class='bighead'>People</th></tr>\n"
        "<tr><th>CLDR Short Name</th><th>Goog</th><th>Twtr.</th><th>Code</th><th>\xE2\x84\x96</th>"
        "</tr>\n<tr><td>waving hand</td><td>-</td>" +
        pictureCell(png) + "<td>U+1F44B</td><td>9</td></tr>\n";
    const Read read =
        readPage(pageOf(emojiRow(1, "U+1F600", pictureCell(png), "<td></td>", "a") + second));
    QCOMPARE(read.problems.size(), size_t(0));
    QCOMPARE(read.rows.size(), size_t(2));
    QCOMPARE(read.rows[1].number, QStringLiteral("9"));
    QCOMPARE(read.rows[1].code, QStringLiteral("U+1F44B"));
    QCOMPARE(read.rows[1].name, QStringLiteral("waving hand"));
    // Appl was column 4 under the first captions. It must be forgotten at the second caption row,
    // not carried over, as column 4 now holds the code.
    QVERIFY(read.rows[1].pictures[0].isEmpty() && read.rows[1].pictures[1].isEmpty());
    QCOMPARE(QByteArray::fromBase64(read.rows[1].pictures[4]), png);
}

void ListsTest::aPageCutShortIsAProblem_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("problem");
    const QByteArray png = testing::rgbaPng();
    const QByteArray rows = emojiRow(1, "U+1F600", pictureCell(png), "<td></td>", "one") +
                            emojiRow(2, "U+1F601", pictureCell(png), "<td></td>", "two");
    const QByteArray whole = pageOf(rows);
    const qsizetype secondRow = whole.indexOf("<tr><td class='rchars'>2");
    // Twenty bytes from the start of "base64," is 13 characters into the data. The search starts
    // at the second row, whose first picture is Appl's, and so that is the vendor the problem must
    // name.
    const qsizetype picture = whole.indexOf("base64,", secondRow) + 20;
    const qsizetype tableEnd = whole.indexOf("</table>");
    QTest::newRow("whole") << whole << 2 << QString();
    QTest::newRow("inside a picture")
        << whole.left(picture) << 1 << QStringLiteral("inside a row, in its Appl picture,");
    QTest::newRow("inside the name")
        << whole.left(whole.indexOf("two") + 1) << 1 << QStringLiteral("inside a row");
    // The row ends in "</tr>" and a line feed, so three bytes fewer leave "</t". A row counts as
    // whole only once its end tag is complete.
    QTest::newRow("inside the row's end tag")
        << whole.left(tableEnd - 3) << 1 << QStringLiteral("inside a row");
    QTest::newRow("after a row") << whole.left(tableEnd) << 2 << QStringLiteral("inside the table");
    // The 8 bytes are those of "</table>". Once the table is closed no row can be missing, so the
    // lost end tags of body and html are no problem.
    QTest::newRow("after the table") << whole.left(tableEnd + 8) << 2 << QString();
    // The offset counts from 0: with the byte put in after the name's first letter, it stands at
    // the name's own offset plus 1, which is the number expected. Large offsets are written with
    // commas, as the locale here does.
    QTest::newRow("a NUL byte in a name")
        << QByteArray(whole).insert(whole.indexOf("two") + 1, '\0') << 1
        << QStringLiteral("holds a NUL byte at byte %1")
               .arg(QLocale(QLocale::English).toString(whole.indexOf("two") + 1));
    // A preallocated download cut short.
    QTest::newRow("a tail of zeros") << whole.left(secondRow) + QByteArray(5000, '\0') << 1
                                     << QStringLiteral("holds a NUL byte at byte %1")
                                            .arg(QLocale(QLocale::English).toString(secondRow));
    // Large pages are cut as small ones are.
    const QByteArray large = testing::listPage({.rows = 600});
    const qsizetype largeEnd = large.indexOf("</table>");
    // Searching backwards from the table's end finds where row 600 begins. Forty bytes into it,
    // row 600 is lost and 599 are whole.
    const qsizetype lastRow = large.lastIndexOf("<tr>", largeEnd);
    QTest::newRow("a large page after a row")
        << large.left(largeEnd) << 600 << QStringLiteral("inside the table");
    QTest::newRow("a large page inside a row")
        << large.left(lastRow + 40) << 599 << QStringLiteral("inside a row");
}

void ListsTest::aPageCutShortIsAProblem() {
    QFETCH(QByteArray, page);
    QFETCH(int, rows);
    QFETCH(QString, problem);
    const Read read = readPage(page);
    QCOMPARE(read.rows.size(), size_t(rows));
    if (problem.isEmpty()) {
        QCOMPARE(read.problems.size(), size_t(0));
        return;
    }
    QCOMPARE(read.problems.size(), size_t(1));
    QVERIFY2(read.problems[0].what.contains(problem), qPrintable(read.problems[0].what));
    // Taking the last row needs one to be there. That holds for the pages above that expect a
    // problem; a new one without a whole row would need the other wording, which
    // bytesThatAreNotUtf8AreProblems() checks.
    const QString lastWhole = QStringLiteral("the last whole row is \u2116 %1 on line %2")
                                  .arg(read.rows.back().number)
                                  .arg(read.rows.back().line);
    QVERIFY2(read.problems[0].what.endsWith(lastWhole), qPrintable(read.problems[0].what));
    // The fault is found at or after the last whole row, as the page is read from the front.
    QVERIFY(read.problems[0].line >= read.rows.back().line);
}

void ListsTest::aPageThatChangesWhileReadIsAProblem_data() {
    QTest::addColumn<bool>("grows");
    QTest::newRow("grows") << true;
    QTest::newRow("shrinks") << false;
}

void ListsTest::aPageThatChangesWhileReadIsAProblem() {
    QFETCH(bool, grows);
    const QByteArray png = testing::rgbaPng();
    const QByteArray page = pageOf(emojiRow(1, "U+1F600", pictureCell(png), "<td></td>", "one") +
                                   emojiRow(2, "U+1F601", pictureCell(png), "<td></td>", "two"));
    // The file is changed by path while the reader holds its own descriptor. A QVERIFY that fails
    // in here leaves the lambda only; the test goes on to the checks below, but is still marked as
    // failed.
    const Read read = readPage(page, [&](const QString& path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (grows)
            file.write(QByteArray(100, ' '));
        else
            QVERIFY(file.resize(page.size() - 10));
    });
    QCOMPARE(read.problems.size(), size_t(1));
    QVERIFY2(read.problems[0].what.startsWith(QStringLiteral("The page changed while it was read")),
             qPrintable(read.problems[0].what));
}

void ListsTest::pagesWithoutAListAreProblems_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("problem");
    QTest::newRow("no table") << QByteArray("<html><body><p>Hello</p></body></html>")
                              << QStringLiteral("holds no emoji list");
    // Captions alone do not make a list: without a code column the table is as good as none. With
    // the right captions and nothing under them, the message differs, as the next case shows.
    QTest::newRow("captions without a code")
        << QByteArray("<table><tr><th>A</th></tr><tr><td>a</td></tr></table>")
        << QStringLiteral("holds no emoji list");
    QTest::newRow("no rows") << pageOf(QByteArray()) << QStringLiteral("has no emoji rows");
    QTest::newRow("not UTF-8") << pageOf(
                                      emojiRow(1, "U+1F600", "<td></td>", "<td></td>", "caf\xE9"))
                               << QStringLiteral("The page is not UTF-8 here");
}

void ListsTest::pagesWithoutAListAreProblems() {
    QFETCH(QByteArray, page);
    QFETCH(QString, problem);
    const Read read = readPage(page);
    QCOMPARE(read.problems.size(), size_t(1));
    QVERIFY2(read.problems[0].what.contains(problem), qPrintable(read.problems[0].what));
}

void ListsTest::everyRowIsTakenOrTold_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QStringList>("numbers");   // of the rows taken
    QTest::addColumn<QStringList>("problems");  // each problem's start: "line: №: what"
    const QByteArray real = testing::rgbaPng(8, 8);
    const QByteArray copy = testing::rgbPng();
    const QByteArray one = emojiRow(1, "U+1F600", pictureCell(real), "<td></td>", "one");
    const QByteArray two = emojiRow(2, "U+1F601", pictureCell(real), "<td></td>", "two");
    // Were these rows taken for real ones, it would show three ways: number 1 would come twice,
    // its Appl picture would be the other PNG, and its Goog picture would not be empty.
    const QByteArray oldCopy =
        captions + emojiRow(1, "U+1F600", pictureCell(copy), pictureCell(copy), "old");
    // Blocks whose text looks like rows, and ones that would swallow the rows after them.
    QTest::newRow("rows in a comment") << pageOf(one + "<!-- " + oldCopy + " -->\n" + two)
                                       << QStringList{"1", "2"} << QStringList();
    QTest::newRow("rows in a script")
        << pageOf(one + "<script>var t = \"" + oldCopy + "\";</script>\n" + two)
        << QStringList{"1", "2"} << QStringList();
    // A script ends at its own end tag only, however many others it holds.
    QTest::newRow("rows in a script in a name")
        << pageOf(emojiRow(1, "U+1F600", pictureCell(real), "<td></td>",
                           "one<script>document.write('</td></tr>" + oldCopy + "');</script>") +
                  two)
        << QStringList{"1", "2"} << QStringList();
    // These elements run to their own end tag, which is missing here. A reader that looked for
    // them inside the comment would swallow row 2 as their text.
    for (const char* opens : {"<script>", "<style>", "<textarea>"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 in a comment").arg(opens)))
            << pageOf(one + "<!-- " + captions + opens + " -->\n" + two) << QStringList{"1", "2"}
            << QStringList();
    }
    // The copy's single quotes become double ones, so that the attribute, itself in single quotes,
    // ends only after the "<script>" in it. Until then the end tags and rows are text of the
    // title.
    QTest::newRow("rows in an attribute")
        << pageOf(one +
                  emojiRow(2, "U+1F601", pictureCell(real), "<td></td>",
                           "<span title='</td></tr>" + QByteArray(oldCopy).replace('\'', '"') +
                               "<script>'>two</span>"))
        << QStringList{"1", "2"} << QStringList();
    QTest::newRow("a row before the captions")
        << pageOf(one).replace("<table>\n", "<table>\n<tr><td>7</td><td>U+1F607</td></tr>")
        << QStringList{"1"} << QStringList{"2: 7: The row stands before the first caption row"};
    QTest::newRow("a table inside a cell")
        << pageOf(emojiRow(1, "U+1F600", pictureCell(real), "<td></td>",
                           "one<table>\n<tr><td>8</td><td>U+1F608</td></tr></table>"))
        << QStringList{"1"}
        << QStringList{"6: 8: The row is in a table inside a cell of the row on line 5"};
    QTest::newRow("a table without captions")
        << pageOf(one).replace("</table>",
                               "</table>\n<table><tr><td>9</td><td>U+1F609</td></tr></table>")
        << QStringList{"1"} << QStringList{"7: 9: The row is in a table without the caption row"};
    // The caption row has no number, hence the empty part between the colons. Row 1 is still
    // taken, and its Appl picture must stay that of column 4: the empty cell of the second Appl
    // column may not replace it.
    QTest::newRow("a vendor named twice")
        << pageOf(one).replace("<th class='cchars'>Goog</th>", "<th class='cchars'>Appl.</th>")
        << QStringList{"1"}
        << QStringList{"4: : The caption row names Appl twice, in columns 4 and 5"};
    QTest::newRow("no name column")
        << pageOf(one).replace(">CLDR Short Name<", ">Keywords<") << QStringList{"1"}
        << QStringList{"4: : The caption row has no \"CLDR Short Name\" column"};
}

void ListsTest::everyRowIsTakenOrTold() {
    QFETCH(QByteArray, page);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, problems);
    const Read read = readPage(page);
    QStringList taken;
    for (const ListRow& row : read.rows) {
        taken.append(row.number);
        // Each row keeps its own picture, never a copy's.
        QCOMPARE(QByteArray::fromBase64(row.pictures[0]), testing::rgbaPng(8, 8));
        QVERIFY(row.pictures[1].isEmpty());
    }
    QCOMPARE(taken, numbers);
    QStringList told;
    // The number and the text go in with one call, so a percent sign in either is not taken for a
    // place still to be filled.
    for (const ListProblem& problem : read.problems)
        told.append(
            QStringLiteral("%1: %2: %3").arg(problem.line).arg(problem.number, problem.what));
    // The counts must agree before the loop below indexes both lists; a failed comparison returns
    // from the test here.
    QCOMPARE(told.size(), problems.size());
    for (qsizetype at = 0; at < told.size(); ++at)
        QVERIFY2(told[at].startsWith(problems[at]), qPrintable(told[at]));
}

void ListsTest::bytesThatAreNotUtf8AreProblems_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<qsizetype>("at");  // the byte named
    QTest::addColumn<int>("rows");      // the rows read before it
    QTest::addColumn<QString>("number");
    // The expected offset is that of the first match in the whole page, so `bytes` must not occur
    // earlier. The caption row holds the bytes E2 84 96 for its number sign, and a case of one of
    // these alone would be found there instead.
    const auto inSecondName = [](const char* name, const QByteArray& bytes) {
        const QByteArray page = threeRows("two" + bytes);
        QTest::newRow(name) << page << page.indexOf(bytes) << 1 << QStringLiteral("2");
    };
    inSecondName("Latin-1", "\xE9t\xE9");
    inSecondName("a continuation byte alone", "\x80");
    // The first two bytes are a sound beginning of three, and the fault shows only at the "x". The
    // byte named is nevertheless the lead byte, where the character would have begun.
    inSecondName("a lead byte before ASCII", "\xE2\x82x");
    inSecondName("an overlong slash", "\xC0\xAF");
    inSecondName("an overlong three bytes", "\xE0\x80\xAF");
    inSecondName("an overlong four bytes", "\xF0\x80\x80\xAF");
    // The three bytes spell U+D800. The next case spells U+110000, one past the last code point.
    // Both have the form of UTF-8, so checking lead and continuation bytes alone would pass them.
    inSecondName("a surrogate", "\xED\xA0\x80");
    inSecondName("past U+10FFFF", "\xF4\x90\x80\x80");
    inSecondName("a byte of no form", "\xFF");
    // libxml2 2.11 and later stop reporting errors after a hundred.
    QByteArray markupErrors;
    for (int error = 0; error < 120; ++error)
        markupErrors += "<p title=a title=b></q>";
    // All 120 faults are in row 1, so by the bad byte in row 2 the parser may have gone silent.
    // The byte has to be found without its help, and row 1 must still be read as whole.
    const QByteArray afterErrors =
        pageOf(emojiRow(1, "U+1F600", "<td></td>", "<td></td>", markupErrors + "one") +
               emojiRow(2, "U+1F601", "<td></td>", "<td></td>", "caf\xE9") +
               emojiRow(3, "U+1F602", "<td></td>", "<td></td>", "three"));
    QTest::newRow("after 120 markup errors")
        << afterErrors << afterErrors.indexOf("\xE9") << 1 << QStringLiteral("2");
    const QByteArray firstRow = QByteArray(threeRows("two")).replace("one", "on\xE9");
    QTest::newRow("in row 1 of 3")
        << firstRow << firstRow.indexOf("\xE9") << 0 << QStringLiteral("1");
    // The page's own word on its charset changes nothing.
    const QByteArray declared =
        QByteArray(threeRows("caf\xE9")).replace("charset='utf-8'", "charset='windows-1252'");
    QTest::newRow("Latin-1 in a page declaring it")
        << declared << declared.indexOf("\xE9") << 1 << QStringLiteral("2");
    const QByteArray head = QByteArray(threeRows("two")).replace("<head>", "<head>\xE9");
    QTest::newRow("in the head") << head << head.indexOf("\xE9") << 0 << QString();
    // The replacement is made at each place where one row follows another. The first is between
    // the two group heads, before any emoji row, so no row has been read and the problem has no
    // number.
    const QByteArray betweenRows =
        QByteArray(threeRows("two")).replace("</tr>\n<tr>", "</tr>\n<!-- \xE9 --><tr>");
    QTest::newRow("between rows") << betweenRows << betweenRows.indexOf("\xE9") << 0 << QString();
    // The page ends after three of the character's four bytes. Nothing follows that could prove
    // them wrong, so the end of the page itself has to settle it.
    const QByteArray cut = threeRows("two\xF0\x9F\x98");
    QTest::newRow("a character that the page's end cuts")
        << cut.left(cut.indexOf("\xF0") + 3) << cut.indexOf("\xF0") << 1 << QStringLiteral("2");
    // Across the reads of the page: the character that one read ends inside is checked whole.
    const qsizetype read = listPageReadBytes;
    // The two bytes E2 82 are the last of the first read, and the "x" that spoils them is the
    // first of the second. The fault is told at the lead byte, two bytes back, in a read already
    // gone by.
    QTest::newRow("a lead byte ending a read")
        << threeRowsWith("\xE2\x82x", read - 2) << read - 2 << 1 << QStringLiteral("2");
    QTest::newRow("a continuation byte starting a read")
        << threeRowsWith("\x80", read) << read << 1 << QStringLiteral("2");
    // E0 on its own is a sound lead byte; only the 80 after it, in the next read, shows the form
    // to be overlong.
    QTest::newRow("an overlong form across a read")
        << threeRowsWith("\xE0\x80\xAF", read - 1) << read - 1 << 1 << QStringLiteral("2");
}

// A byte that is not UTF-8 ends the page where it stands, whatever libxml2 makes of it: the rows
// before it are read, and the problem names its line, its row and the last whole row.
void ListsTest::bytesThatAreNotUtf8AreProblems() {
    QFETCH(QByteArray, page);
    QFETCH(qsizetype, at);
    QFETCH(int, rows);
    QFETCH(QString, number);
    const Read read = readPage(page);
    QCOMPARE(read.rows.size(), size_t(rows));
    QCOMPARE(read.problems.size(), size_t(1));
    const ListProblem& problem = read.problems[0];
    // With no row read there is no last row to name, and taking it from an empty list would be
    // undefined, so the wording is chosen by the expected count first.
    const QString lastWhole = rows == 0
                                  ? QStringLiteral("it has no whole row")
                                  : QStringLiteral("the last whole row is \u2116 %1 on line %2")
                                        .arg(read.rows.back().number)
                                        .arg(read.rows.back().line);
    QCOMPARE(problem.what, QStringLiteral("The page is not UTF-8 here: byte %1 is no "
                                          "character's; %2")
                               .arg(counted(at), lastWhole));
    // Lines count from 1, and the one named is that of the byte itself: the line feeds before it,
    // plus one.
    QCOMPARE(problem.line, page.left(at).count('\n') + 1);
    QCOMPARE(problem.number, number);
}

void ListsTest::charactersAcrossTheReadsAreWhole_data() {
    QTest::addColumn<QByteArray>("character");
    QTest::addColumn<int>("before");  // of its bytes, in the first read
    for (const char* character : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
        // The split falls after each byte but the last, which gives one case for the character of
        // two bytes, two for three and three for four, six altogether.
        for (int before = 1; before < int(strlen(character)); ++before) {
            QTest::newRow(
                qPrintable(QStringLiteral("%1 of %2 bytes").arg(before).arg(strlen(character))))
                << QByteArray(character) << before;
        }
    }
}

void ListsTest::charactersAcrossTheReadsAreWhole() {
    QFETCH(QByteArray, character);
    QFETCH(int, before);
    // The character starts `before` bytes ahead of the boundary. One of four bytes with `before` 3
    // has its last byte at the start of the second read, and the name must come out as if there
    // had been no boundary.
    const Read read = readPage(threeRowsWith(character, listPageReadBytes - before));
    QCOMPARE(read.problems.size(), size_t(0));
    QCOMPARE(read.rows.size(), size_t(3));
    QVERIFY(read.rows[1].name.endsWith(QString::fromUtf8(character + "two")));
}

void ListsTest::deepNestingIsAProblem_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("problem");  // "line: №: what"; empty: none
    const QString tooDeep = QStringLiteral(
                                "The page has more than %1 elements open inside one "
                                "another here, deeper than browsers build; ")
                                .arg(listPageMostOpenElements);
    const QString afterFirst = tooDeep + QStringLiteral("the last whole row is \u2116 1 on line 5");
    // A name stands inside html, body, table, tr and td.
    const int most = listPageMostOpenElements - 5;
    QTest::newRow("the most open")
        << threeRows(QByteArray("<b>").repeated(most) + "two") << 3 << QString();
    QTest::newRow("one more") << threeRows(QByteArray("<b>").repeated(most + 1) + "two") << 1
                              << "6: 2: " + afterFirst;
    // libxml2 searches its stack of open elements for each end tag that it cannot match.
    QTest::newRow("120,000 open, then 120,000 end tags that match none")
        << threeRows(QByteArray("<b>").repeated(120'000) + QByteArray("</i>").repeated(120'000))
        << 1 << "6: 2: " + afterFirst;
    QTest::newRow("deep before the table")
        << threeRows("two").replace("<body>", "<body>\n" + QByteArray("<div>").repeated(600)) << 0
        << "2: : " + tooDeep + QStringLiteral("it has no whole row");
    // A hundred times as many elements are opened, but they are closed again each time. The limit
    // is on those open at once, not on the total, so a count that missed the end tags would fail
    // here.
    QTest::newRow("deep many times, never past the most")
        << threeRows((QByteArray("<b>").repeated(most) + QByteArray("</b>").repeated(most))
                         .repeated(100) +
                     "two")
        << 3 << QString();
}

// Elements open deeper than browsers build end the reading with a problem, so that no end tag
// makes the parser search a longer stack.
void ListsTest::deepNestingIsAProblem() {
    QFETCH(QByteArray, page);
    QFETCH(int, rows);
    QFETCH(QString, problem);
    const Read read = readPage(page);
    QCOMPARE(read.rows.size(), size_t(rows));
    QStringList told;
    for (const ListProblem& found : read.problems)
        told.append(QStringLiteral("%1: %2: %3").arg(found.line).arg(found.number, found.what));
    QCOMPARE(told, problem.isEmpty() ? QStringList() : QStringList{problem});
    if (problem.isEmpty()) QVERIFY(read.rows[1].name.endsWith(u"two"));
}

// libxml2 2.12 and later stop at an attribute of 10 MB unless told otherwise; a picture is
// refused only past the program's own limit, on every release.
void ListsTest::picturesPastTheParsersOwnLimitAreRead() {
    // Past 10 MB as text, and a multiple of four characters, so it is well-formed base64. The
    // decoded bytes are no PNG, which does not matter here: the reader passes the text on
    // undecoded, and the size is what is compared.
    const QByteArray base64(12'000'000, 'A');
    const Read read = readPage(
        pageOf(emojiRow(1, "U+1F600", "<td><img src='data:image/png;base64," + base64 + "'></td>",
                        "<td></td>", "one")));
    QCOMPARE(read.problems.size(), size_t(0));
    QCOMPARE(read.rows.size(), size_t(1));
    QCOMPARE(read.rows[0].pictures[0].size(), base64.size());
}

void ListsTest::codesThatAreNoCharactersAreProblems_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("problem");
    QTest::newRow("sound") << QStringLiteral("U+1F600 U+FE0F") << QString();
    QTest::newRow("the last character") << QStringLiteral("U+10FFFF") << QString();
    // The two are the halves that UTF-16 writes U+1F600 with. They are not joined into one
    // character: the first is refused as it stands, and is the one named.
    QTest::newRow("a surrogate") << QStringLiteral("U+D83D U+DE00")
                                 << QStringLiteral("holds U+D83D, which is no character's");
    // The code is told with at least four digits, so "U+0" as written in the row comes back as
    // U+0000.
    QTest::newRow("zero") << QStringLiteral("U+1F600 U+0")
                          << QStringLiteral("holds U+0000, which is no character's");
    QTest::newRow("above the last")
        << QStringLiteral("U+110000") << QStringLiteral("holds U+110000, which is no character's");
    // Only a plain space parts one code point from the next; a tab makes the whole cell unreadable
    // as code points.
    QTest::newRow("a tab") << QStringLiteral("U+1F600\tU+FE0F")
                           << QStringLiteral("is not code points");
    QTest::newRow("a word") << QStringLiteral("U+1F600 smile")
                            << QStringLiteral("is not code points");
}

void ListsTest::codesThatAreNoCharactersAreProblems() {
    QFETCH(QString, code);
    QFETCH(QString, problem);
    ListRow row;
    row.number = QStringLiteral("1");
    row.code = code;
    std::vector<ListProblem> told;
    ListListener listener;
    // Only the callback for problems is set, as a row is checked here by itself, without any
    // reader around it.
    listener.problem = [&](ListProblem&& found) { told.push_back(std::move(found)); };
    ListRowCheck check;
    const std::optional<QString> fileName = check.check(row, 0, listener);
    // A file name comes back exactly when the code is accepted, so a caller can tell a refusal
    // from the return value alone.
    QCOMPARE(fileName.has_value(), problem.isEmpty());
    if (problem.isEmpty()) return;
    QCOMPARE(told.size(), size_t(1));
    QVERIFY2(told[0].what.contains(problem), qPrintable(told[0].what));
}

void ListsTest::readsTheTestFile() {
    const QByteArray file =
        "# emoji-test.txt\n# group: Smileys & Emotion\n\n# subgroup: face-smiling\n"
        "1F600                                      ; fully-qualified     # \xF0\x9F\x98\x80 E1.0 "
        "grinning face\r\n"
        "263A FE0F                                  ; fully-qualified     # "
        "\xE2\x98\xBA\xEF\xB8\x8F E0.6 smiling face\n"
        "263A                                       ; unqualified         # \xE2\x98\xBA E0.6 "
        "smiling face\n"
        "1F3FB                                      ; component           # \xF0\x9F\x8F\xBB E1.0 "
        "light skin tone\n"
        "1F469 200D 2764 FE0F ; fully-qualified # \xF0\x9F\x91\xA9 woman: E2 heart\n"
        "not a line\n"
        "1F600 ; fully-qualified\n";
    std::vector<ListRow> rows;
    std::vector<ListProblem> problems;
    ListListener listener;
    listener.row = [&](ListRow&& row) { rows.push_back(std::move(row)); };
    listener.problem = [&](ListProblem&& problem) { problems.push_back(std::move(problem)); };
    listener.goOn = [](qint64) { return true; };
    // The return value counts the lines left out for their status: the unqualified one and the
    // component. They are no problems, and they use up no number, so the three rows taken are 1, 2
    // and 3.
    QCOMPARE(readTestFile(file, 0, listener), qsizetype(2));
    QCOMPARE(rows.size(), size_t(3));
    QCOMPARE(rows[0].number, QStringLiteral("1"));
    QCOMPARE(rows[0].code, QStringLiteral("U+1F600"));
    QCOMPARE(rows[0].name, QStringLiteral("grinning face"));
    QCOMPARE(rows[1].number, QStringLiteral("2"));
    QCOMPARE(rows[1].code, QStringLiteral("U+263A U+FE0F"));
    QCOMPARE(rows[1].line, qint64(6));
    // Files before version 11 give no version: the name follows the emoji.
    QCOMPARE(rows[2].number, QStringLiteral("3"));
    // The "E2" in the middle is part of the name. It would count as a version only at the front,
    // after the emoji.
    QCOMPARE(rows[2].name, QStringLiteral("woman: E2 heart"));
    // The test file says nothing of pictures, so a row without them does not mean that the vendor
    // has none. The import's chart leaves such cells empty instead of giving them a dash.
    QVERIFY(!rows[2].tellsMissingPictures);
    QCOMPARE(problems.size(), size_t(2));
    QCOMPARE(problems[0].line, qint64(10));
    QCOMPARE(problems[1].line, qint64(11));
}

void ListsTest::aTestFileIsReadStrictly_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("problem");
    const QByteArray first = "# group: Smileys\n1F600 ; fully-qualified # x E1.0 grinning face\n";
    // The literal is split because a hexadecimal escape takes in all the hexadecimal digits that
    // follow, and the "a" of the name would be read as part of it.
    const QByteArray second =
        "1F334 ; fully-qualified # x E1.0 pi\xC3\xB1"
        "ata\n";
    QTest::newRow("sound") << "\xEF\xBB\xBF" + first + second << qint64(0) << QString();
    // Comment lines are otherwise passed over, but not before their bytes are checked: a NUL there
    // is refused as well.
    QTest::newRow("a NUL on a comment line")
        << QByteArray(first).insert(3, '\0') + second << qint64(1)
        << QStringLiteral("holds a NUL byte at byte 3");
    QTest::newRow("a byte that is not UTF-8")
        << first + QByteArray(second).replace("\xC3\xB1", "\xF1") << qint64(3)
        << QStringLiteral("is not UTF-8 here: byte 99");
    QTest::newRow("carriage returns alone")
        << QByteArray(first + second).replace('\n', '\r') << qint64(0)
        << QStringLiteral("end in a carriage return alone");
    QTest::newRow("comments only") << QByteArray("# emoji-test.txt\n# group: x\n") << qint64(0)
                                   << QStringLiteral("has no fully-qualified line");
}

void ListsTest::aTestFileIsReadStrictly() {
    QFETCH(QByteArray, file);
    QFETCH(qint64, line);
    QFETCH(QString, problem);
    std::vector<ListRow> rows;
    std::vector<ListProblem> problems;
    ListListener listener;
    listener.row = [&](ListRow&& row) { rows.push_back(std::move(row)); };
    listener.problem = [&](ListProblem&& found) { problems.push_back(std::move(found)); };
    listener.goOn = [](qint64) { return true; };
    readTestFile(file, 0, listener);
    if (problem.isEmpty()) {
        QCOMPARE(problems.size(), size_t(0));
        QCOMPARE(rows.back().name, QStringLiteral("pi\u00F1"
                                                  "ata"));
        return;
    }
    QCOMPARE(problems.size(), size_t(1));
    QCOMPARE(problems[0].line, line);
    QVERIFY2(problems[0].what.contains(problem), qPrintable(problems[0].what));
}

void ListsTest::testFileChartIsTheProgramsChartForm() {
    const TestFileChart chart = testFileChart(
        "1F600 ; fully-qualified # \xF0\x9F\x98\x80 E1.0 grinning face\n"
        "1F601 ; minimally-qualified # x E1.0 beaming face\n"
        "1F468 200D 1F469 ; fully-qualified # x E2.0 couple\n",
        QStringLiteral("emoji-test.txt"));
    QCOMPARE(chart.text,
             QStringLiteral("\u2116;Code;Appl;Goog;FB;Wind;Twtr;Joy;Sams;CLDR Short Name\n"
                            "1;U+1F600;;;;;;;;grinning face\n"
                            "2;U+1F468 U+200D U+1F469;;;;;;;;couple\n"
                            "Total: 2 emoji\n"));
    QCOMPARE(chart.rows, qsizetype(2));
    QCOMPARE(chart.leftOut, qsizetype(1));
    // A code given twice stops the whole chart with an error that names both places, even though
    // the two names differ.
    const QString failure = testing::failureOf([] {
        testFileChart("1F600 ; fully-qualified # x E1.0 a\n1F600 ; fully-qualified # x E1.0 b\n",
                      QStringLiteral("t.txt"));
    });
    QVERIFY2(failure.contains(QStringLiteral("\"t.txt\", line 2, \u2116 2: The code \"U+1F600\" is "
                                             "that of \u2116 1 (line 1) too")),
             qPrintable(failure));
}

void ListsTest::kindIsToldByContent_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("kind");
    QTest::newRow("page") << pageOf(QByteArray()) << int(ListKind::Page);
    QTest::newRow("page without doctype") << QByteArray("\n<html><body>") << int(ListKind::Page);
    QTest::newRow("test file") << QByteArray("# emoji-test.txt\n# Date: 2023")
                               << int(ListKind::TestFile);
    // Without the usual first line, a line of the test file's form is enough to tell the kind.
    QTest::newRow("test file lines")
        << QByteArray("# something\n1F600 FE0F ; fully-qualified # x") << int(ListKind::TestFile);
    QTest::newRow("chart") << QByteArray("\xE2\x84\x96;Code;Appl;Goog\n1;U+1F600;;;\n")
                           << int(ListKind::Neither);
    QTest::newRow("picture") << testing::rgbPng() << int(ListKind::Neither);
    QTest::newRow("empty") << QByteArray() << int(ListKind::Neither);
}

void ListsTest::kindIsToldByContent() {
    QFETCH(QByteArray, head);
    QFETCH(int, kind);
    QCOMPARE(int(listKindOf(head)), kind);
    testing::Workspace workspace;
    // Told from the file, the kind must be the same as from the bytes, including for an empty
    // file.
    QCOMPARE(int(listKindOfFile(workspace.write("file", head))), kind);
}

void ListsTest::importWritesTheChartAndPictures_data() {
    QTest::addColumn<testing::ListPageLayout>("layout");
    QTest::newRow("small page") << testing::ListPageLayout{.rows = 30};
    // Pages of tens of megabytes, read in many pieces.
    QTest::newRow("large page") << testing::ListPageLayout{.rows = 600};
    QTest::newRow("large, older captions")
        << testing::ListPageLayout{.first = 300, .rows = 600, .older = true};
    QTest::newRow("large, one caption row")
        << testing::ListPageLayout{.rows = 600, .groupRows = 600};
}

void ListsTest::importWritesTheChartAndPictures() {
    QFETCH(testing::ListPageLayout, layout);
    testing::Workspace workspace;
    const QString page = workspace.write("page.html", testing::listPage(layout));
    // Its one code must not be among those on the page, or the import would refuse it as given
    // twice.
    const QString test =
        workspace.write("emoji-test.txt", "1F9D1 ; fully-qualified # x E1.0 person\n");
    ImportRequest request;
    request.lists = {page, test};
    request.out = workspace.path("out");
    testing::RecordedJob job;
    const JobScope scope(job);
    const std::optional<ImportSummary> summary = importLists(request);
    const qsizetype rows = layout.rows + 1;
    QCOMPARE(summary->rows, rows);
    QCOMPARE(summary->lists.size(), size_t(2));
    QCOMPARE(summary->lists[1].kind, ListKind::TestFile);
    // Each list ends with its whole size told, and the rows taken so far.
    QVERIFY(job.told.size() >= 2);
    QCOMPARE(job.told.back().done, job.told.back().total);
    // The count runs on from list to list: with 30 rows on the page it says 31 here, although this
    // file has given only one.
    QCOMPARE(job.told.back().stage,
             QStringLiteral("Reading emoji-test.txt: %1 emoji").arg(counted(rows)));
    const QStringList lines =
        QString::fromUtf8(testing::readFile(summary->chart)).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), rows + 2);
    QCOMPARE(lines.last(), QStringLiteral("Total: %1 emoji").arg(rows));
    // Numbers are kept as each list gives them, so the second list starts again at 1. Its vendor
    // cells are empty, without dashes.
    QCOMPARE(lines[rows], QStringLiteral("1;U+1F9D1;;;;;;;;person"));
    for (int row = 0; row < layout.rows; ++row) {
        const testing::MadeEmoji emoji = testing::madeEmoji(layout.first + row);
        QStringList cells{QString::number(row + 1), emoji.code};
        for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
            const QByteArray& picture = emoji.pictures[size_t(vendor)];
            // A dash says that the page shows no picture for this vendor. An empty cell says that
            // there is a file, to be found in the vendor's folder by the code.
            cells.append(picture.isEmpty() ? QStringLiteral("\u2014") : QString());
            const QString file = summary->pictureFolder + u'/' +
                                 chart::vendorName(vendor).toString() + u'/' +
                                 *codeSpelling(emoji.code) + QStringLiteral(".png");
            // Checked both ways: a file that should be there is, and none is written for a cell
            // with a dash.
            QCOMPARE(QFile::exists(file), !picture.isEmpty());
            if (!picture.isEmpty()) QCOMPARE(testing::readFile(file), picture);
        }
        cells.append(emoji.name);
        QCOMPARE(lines[row + 1], cells.join(u';'));
    }
    QVERIFY(importSummaryLines(*summary).last().startsWith(
        QStringLiteral("Imported %1 emoji: Appl %2 pictures, ")
            .arg(QLocale(QLocale::English).toString(rows))
            .arg(summary->pictures[0])));
    // Hidden entries are listed too, so that a folder used while writing and left behind would
    // show up beside the result.
    QCOMPARE(
        QDir(workspace.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({"emoji-test.txt", "out", "page.html"}));
}

void ListsTest::importIsAllOrNothing_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QStringList>("problems");
    const QByteArray png = testing::rgbaPng();
    const QByteArray sound = emojiRow(1, "U+1F600", pictureCell(png), "<td></td>", "one");
    std::vector<testing::PngChunk> chunks = testing::pngChunks(png);
    // The first chunk is the header, and its first four bytes are the width. Hexadecimal 1001 is
    // 4,097, one pixel past the limit of 4,096.
    chunks.front().data.replace(0, 4, QByteArray::fromHex("00001001"));
    const QByteArray tooLarge = testing::assemblePng(chunks);
    // Seven problems from five faulty rows: rows 2 and 5 have two each. One fault does not end the
    // checking of its row, nor of the page, and the list follows the page's order. Row 1 is sound,
    // yet nothing of it may be kept.
    QTest::newRow("every problem told")
        << pageOf(sound +
                  emojiRow(2, "U+1F601", "<td><img src='data:image/png;base64,iVBO*'></td>",
                           pictureCell("GIF89a"), "two") +
                  emojiRow(3, "", "<td></td>", "<td></td>", "no code") +
                  emojiRow(4, "U+1F600", "<td></td>", "<td></td>", "again") +
                  emojiRow(5, "U+1F602", pictureCell(tooLarge), "<td></td>", "semi;colon") +
                  emojiRow(6, "U+1F603 smile", "<td></td>", "<td></td>", "six"))
        << QStringList{"line 6, \u2116 2: The Appl picture's base64 does not decode",
                       "line 6, \u2116 2: The Goog picture: The file being read is not a valid",
                       "line 7, \u2116 3: The row has no code",
                       "line 8, \u2116 4: The code \"U+1F600\" is that of \u2116 1 (line 5) too",
                       "line 9, \u2116 5: The name \"semi;colon\" holds \";\"",
                       "line 9, \u2116 5: The Appl picture: The picture is too large: 4097",
                       "line 10, \u2116 6: The code \"U+1F603 smile\" is not code points"};
    // Every picture is decoded as check and generate decode it, not its header only.
    std::vector<testing::PngChunk> broken = testing::pngChunks(png);
    for (testing::PngChunk& chunk : broken) {
        // The length stays the same and the header chunk is untouched, so only inflating the data
        // can find it out. zlib wants the first two bytes, read as one number, to divide by 31; 5A
        // 5A is 23,130, which leaves 4.
        if (chunk.type == "IDAT") chunk.data.fill('\x5A');
    }
    QTest::newRow("a sound header over a broken IDAT")
        << pageOf(emojiRow(1, "U+1F600", pictureCell(testing::assemblePng(broken)), "<td></td>",
                           "one"))
        << QStringList{"line 5, \u2116 1: The Appl picture: IDAT: incorrect header check"};
    QTest::newRow("cut short") << pageOf(sound).left(pageOf(sound).indexOf("one"))
                               << QStringList{"line 5, \u2116 1: The page ends inside a row"};

    // A large page's lines and rows are told as a small one's.
    const QByteArray large = testing::listPage({.rows = 600});
    auto rowAt = [&](int number) {
        // The end tag is part of what is searched for, so that number 50 is not found in the row
        // of 500.
        return large.indexOf("<tr><td class='rchars'>" + QByteArray::number(number) + "</td>");
    };
    auto lineOf = [&](int number) { return large.left(rowAt(number)).count('\n') + 1; };
    QTest::newRow("a large page cut short")
        << large.left(rowAt(500) + 100)
        << QStringList{QStringLiteral(
                           "line %1, \u2116 500: The page ends inside a row, as a "
                           "download cut short does; the last whole row is \u2116 499 on line %2")
                           .arg(lineOf(500))
                           .arg(lineOf(499))};
    const QByteArray firstCode = testing::madeEmoji(10).code.toUtf8();
    QByteArray twice = large;
    // Only the first 300 bytes of row 550 are exchanged, enough to reach its code but not its
    // pictures. The ">" and "<" keep the match to the whole cell. Indexes count from 0 and numbers
    // from 1, so index 549 is row 550 and index 10 is row 11.
    twice.replace(
        rowAt(550), 300,
        twice.mid(rowAt(550), 300)
            .replace(">" + testing::madeEmoji(549).code.toUtf8() + "<", ">" + firstCode + "<"));
    QTest::newRow("a code given twice far apart")
        << twice
        << QStringList{QStringLiteral("line %1, \u2116 550: The code \"%2\" is that of \u2116 11 "
                                      "(line %3) too")
                           .arg(lineOf(550))
                           .arg(QString::fromUtf8(firstCode))
                           .arg(lineOf(11))};
}

void ListsTest::importIsAllOrNothing() {
    QFETCH(QByteArray, page);
    QFETCH(QStringList, problems);
    testing::Workspace workspace;
    ImportRequest request;
    request.lists = {workspace.write("page.html", page)};
    request.out = workspace.path("out");
    const QString failure = testing::failureOf([&] { importLists(request); });
    const QStringList lines = failure.split(u'\n');
    // The first line says that nothing was imported, and one line follows for each problem. An
    // extra problem fails here, not only a missing one.
    QCOMPARE(lines.size(), problems.size() + 1);
    for (qsizetype at = 0; at < problems.size(); ++at) {
        QVERIFY2(lines[at + 1].startsWith(QStringLiteral("\"%1\", ").arg(request.lists[0]) +
                                          problems[at]),
                 qPrintable(lines[at + 1]));
    }
    QCOMPARE(
        QDir(workspace.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"page.html"});
}

void ListsTest::importListsTheFirstProblemsAndCountsTheRest_data() {
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<int>("problems");
    QTest::addColumn<int>("firstNumber");  // the № of the first problem listed
    QTest::addColumn<QString>("what");
    QByteArray twice;
    // The first of the 130 is accepted and the rest repeat it, which makes 129 problems, beginning
    // at number 2. A hundred are listed, numbers 2 to 101, and 29 are only counted.
    for (int number = 1; number <= 130; ++number)
        twice += emojiRow(number, "U+1F600", "<td></td>", "<td></td>", "again");
    QTest::newRow("codes given twice") << twice << 129 << 2 << "The code";
    // The pictures' problems are found by several writers, a batch each, in any order.
    QByteArray notPictures;
    // The codes run from 1F001 to 1F2BC and are all different, so the pictures are the only fault:
    // 700 problems, of which 600 are counted but not listed.
    for (int number = 1; number <= 700; ++number) {
        notPictures += emojiRow(number, "U+" + QByteArray::number(0x1F000 + number, 16),
                                pictureCell("GIF89a"), "<td></td>", "not a picture");
    }
    QTest::newRow("pictures that are no PNG") << notPictures << 700 << 1 << "The Appl picture";
}

void ListsTest::importListsTheFirstProblemsAndCountsTheRest() {
    QFETCH(QByteArray, rows);
    QFETCH(int, problems);
    QFETCH(int, firstNumber);
    QFETCH(QString, what);
    testing::Workspace workspace;
    ImportRequest request;
    request.lists = {workspace.write("page.html", pageOf(rows))};
    request.out = workspace.path("out");
    const QStringList lines = testing::failureOf([&] { importLists(request); }).split(u'\n');
    // The heading, a hundred problems and the line that counts the rest.
    QCOMPARE(lines.size(), 102);
    QCOMPARE(lines.first(),
             QStringLiteral("Nothing was imported: the lists have %1 problems").arg(problems));
    // The numbers must follow one another without a gap: the hundred listed are the first by place
    // in the list, not the first that happened to be found.
    for (int listed = 1; listed <= 100; ++listed) {
        QVERIFY2(lines[listed].contains(
                     QStringLiteral("\u2116 %1: %2").arg(firstNumber + listed - 1).arg(what)),
                 qPrintable(lines[listed]));
    }
    QCOMPARE(lines.last(),
             QStringLiteral("... and %1 more problems, not listed").arg(problems - 100));
    QCOMPARE(
        QDir(workspace.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"page.html"});
}

void ListsTest::importRefusesAnExistingFolder() {
    testing::Workspace workspace;
    const QString kept = workspace.write("out/kept.txt", "mine");
    ImportRequest request;
    request.lists = {workspace.write("page.html", testing::listPage({.rows = 2}))};
    request.out = workspace.path("out");
    // The folder is refused although the page itself is sound. What is in it must be left alone,
    // and nothing may be added to it.
    QVERIFY(testing::failureOf([&] {
                importLists(request);
            }).contains("Something of that name is there already"));
    QCOMPARE(QDir(workspace.path("out"))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"kept.txt"});
    QCOMPARE(
        QDir(workspace.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({"out", "page.html"}));
}

void ListsTest::cancelLeavesNothing_data() {
    QTest::addColumn<bool>("before");
    QTest::addColumn<int>("rows");
    QTest::newRow("before it starts") << true << 50;
    QTest::newRow("when it tells how far it is") << false << 50;
    QTest::newRow("a large page") << false << 600;
}

void ListsTest::cancelLeavesNothing() {
    QFETCH(bool, before);
    QFETCH(int, rows);
    testing::Workspace workspace;
    ImportRequest request;
    request.lists = {workspace.write("page.html", testing::listPage({.rows = rows}))};
    request.out = workspace.path("out");
    testing::RecordedJob job(before ? testing::RecordedJob::Stop::AtOnce
                                    : testing::RecordedJob::Stop::WhenTold);
    const JobScope scope(job);
    // A cancelled import ends in an exception of its own type, so that it cannot be mistaken for a
    // failure with a message.
    QVERIFY_THROWS_EXCEPTION(Cancelled, importLists(request));
    QCOMPARE(
        QDir(workspace.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"page.html"});
}

namespace {

// A chart of emoji that the test fonts draw as one glyph, a ZWJ sequence among them, one whose
// Goog cell says it has no picture, one stored as JPEG, one they lack, a code given twice and a
// row that spells no code.
const QString fontChart = QStringLiteral(
    "\u2116;Code;Appl;Goog;FB;Wind;Twtr;Joy;Sams;CLDR Short Name\n"
    "1;U+1F600;;;;;;;;grinning face\n"
    "2;U+2764 U+FE0F;own.png;\u2014;;;;;;red heart\n"
    "3;U+1F468 U+200D U+1F469;;;;;;;;couple\n"
    "4;U+1F4A9;;;;;;;;pile of poo\n"
    "5;U+1F601;;;;;;;;beaming face\n"
    "6;U+1F600;;;;;;;;grinning face again\n"
    "7;not a code\n"
    "1;U+1F469;;;;;;;;the last line, never a row");

// Hidden entries are included, so a staged folder left behind would be seen, and the order by name
// lets a test compare the whole list.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

}  // namespace

// Each font's vendor folder holds a picture for each code it draws as one glyph where the
// vendor's cell is empty, named by the code; the bitmaps are the bytes the font stores.
void ListsTest::fontsDrawThePicturesOfTheChartsCodes() {
    testing::Workspace workspace;
    DrawnPicturesRequest request;
    request.chartText = fontChart;
    request.chartName = QStringLiteral("chart.csv");
    // Vendor index, font file and face: 1 is Goog and 4 is Twtr. The other vendors have no font
    // here, and so get no folder.
    request.fonts = {{1, testing::testFont("strikes.ttf"), 0},
                     {4, testing::testFont("layers.ttf"), 0}};
    request.out = workspace.path("drawn");
    const std::optional<DrawnPicturesSummary> summary = writeDrawnPictures(request);
    QVERIFY(summary);
    QCOMPARE(summary->folder, request.out);
    QCOMPARE(entriesOf(workspace.root()), QStringList{"drawn"});
    QCOMPARE(entriesOf(request.out), (QStringList{"Goog", "Twtr"}));
    // Row 2 is passed over, as its Goog cell says there is no picture, and rows 1 and 6 share one
    // code and so one file. Row 3 gives the sequence, its code points joined by hyphens. Rows 4
    // and 5 give the two counts of the summary, a bitmap that is not PNG and a code not in the
    // font.
    QCOMPARE(entriesOf(request.out + "/Goog"), (QStringList{"1f468-200d-1f469.png", "1f600.png"}));
    for (auto [name, stored] : {std::pair{"1f468-200d-1f469.png", "family-64.png"},
                                std::pair{"1f600.png", "grin-64.png"}}) {
        QCOMPARE(testing::readFile(request.out + "/Goog/" + name),
                 testing::readFile(testing::testFont(stored)));
    }
    // Row 4 does have a picture in this font. Row 2 is tried here too, since its Twtr cell is
    // empty and only its Appl cell names a file; it and row 5 are the two that end in the
    // summary's counts.
    QCOMPARE(entriesOf(request.out + "/Twtr"),
             (QStringList{"1f468-200d-1f469.png", "1f4a9.png", "1f600.png"}));
    QCOMPARE(fontSummaryLines(summary->fonts),
             (QStringList{"Goog from strikes.ttf (PNG bitmaps, 64 \u00d7 64): 2 pictures; 0 rows "
                          "drawn as more than one glyph; 1 not in the font; 1 a bitmap that is "
                          "not PNG",
                          "Twtr from layers.ttf (COLR layers drawn 72 px high): 3 pictures; 0 rows "
                          "drawn as "
                          "more than one glyph; 1 not in the font; 1 a glyph without a colour "
                          "picture"}));
}

void ListsTest::fontPicturesAreAllOrNothing_data() {
    QTest::addColumn<QStringList>("fonts");  // VENDOR=FILE
    QTest::addColumn<bool>("folderThere");
    QTest::addColumn<QString>("cancelled");  // before it starts, when it tells how far it is
    QTest::addColumn<QString>("error");      // the start of the error; empty: none
    const QString strikes = QStringLiteral("1=strikes.ttf");
    // A vendor's two files are one font, drawn all or nothing as one.
    QTest::newRow("two files of one vendor's font, cancelled as it goes")
        << QStringList{strikes, "1=layers.ttf"} << false << "told" << QString();
    // The first font is sound and could be drawn. It is the second that fails, and the first one's
    // pictures must go with it.
    QTest::newRow("no colour emoji font")
        << QStringList{strikes, "4=plain.ttf"} << false << QString() << "The font \"";
    QTest::newRow("a folder there") << QStringList{strikes} << true << QString() << "Cannot";
    QTest::newRow("cancelled before it starts")
        << QStringList{strikes} << false << "before" << QString();
    QTest::newRow("cancelled as it goes") << QStringList{strikes} << false << "told" << QString();
}

// Whatever stops the drawing, nothing is left: no folder, no staged folder beside it.
void ListsTest::fontPicturesAreAllOrNothing() {
    QFETCH(QStringList, fonts);
    QFETCH(bool, folderThere);
    QFETCH(QString, cancelled);
    QFETCH(QString, error);
    testing::Workspace workspace;
    DrawnPicturesRequest request;
    request.chartText = fontChart;
    for (const QString& font : fonts)
        request.fonts.push_back(
            {font.section(u'=', 0, 0).toInt(), testing::testFont(font.section(u'=', 1)), 0});
    request.out = workspace.path("drawn");
    if (folderThere) workspace.write("drawn/mine.txt", "mine");
    testing::RecordedJob job(cancelled == u"before" ? testing::RecordedJob::Stop::AtOnce
                             : cancelled == u"told" ? testing::RecordedJob::Stop::WhenTold
                                                    : testing::RecordedJob::Stop::Never);
    const JobScope scope(job);
    bool wasCancelled = false;
    const QString failure = testing::failureOf([&] {
        // Cancelling is caught inside, apart from other errors, so the failure text stays empty
        // when the drawing was cancelled and the two outcomes can be checked separately.
        try {
            writeDrawnPictures(request);
        } catch (const Cancelled&) {
            wasCancelled = true;
        }
    });
    QCOMPARE(wasCancelled, !cancelled.isEmpty());
    // Where no error is expected the text must be empty; otherwise it has to begin as given. An
    // unexpected error thus fails even the cancelled cases.
    QVERIFY2(error.isEmpty() ? failure.isEmpty() : failure.startsWith(error), qPrintable(failure));
    QCOMPARE(entriesOf(workspace.root()), folderThere ? QStringList{"drawn"} : QStringList());
    // The folder that was there before keeps its one file and gains nothing.
    if (folderThere) QCOMPARE(entriesOf(request.out), QStringList{"mine.txt"});
}

// Gives the program its main function with an application object that needs no display. The class
// is declared in this source file, not in a header, so the generated code for its slots has to be
// included after it.
QTEST_GUILESS_MAIN(ListsTest)
#include "tst_lists.moc"
