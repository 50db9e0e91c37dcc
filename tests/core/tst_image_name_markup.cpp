// Picture names for the empty cells of the source grid: numbered, or found by the emoji's code in
// a vendor's folder of its own.

#include "chart/chart_session.h"
#include "chart/markup.h"
#include "chart/source_grid.h"
#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zephrane;

// Checks what markup writes into empty grid cells, first with numbered names and then with
// pictures found by code. The early tests fix the number sequence and how it runs through a grid.
// The later ones build a picture folder in a workspace, let CodeFolders::in sort its entries into
// vendors' folders, and look up codes there or pass the folders to markup. Codes and file names
// are brought to one common key, which is what lets differently spelled names meet. The last test
// runs the steps through a ChartSession and reads the log lines.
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
    void spellsCodesAsPackagesDo_data();
    void spellsCodesAsPackagesDo();
    void findsEachVendorsFolderOnce();
    void namesCellsByCodeWhereAVendorHasAFolder();
    void prefersTheFileThatKeepsTheCodesSelector_data();
    void prefersTheFileThatKeepsTheCodesSelector();
    void takesOnlyPictureFiles();
    void refusesTwoFoldersForOneVendor();
    void warnsOfVendorEntriesThatAreNoFolder_data();
    void warnsOfVendorEntriesThatAreNoFolder();
    void leavesOutNamesThatAreNotUtf8();
    void sessionLogsWhatWasPassedOver();
};

void ImageNameMarkupTest::namesNumbers_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    // Numbers are padded with zeros to three digits; from 1000 on the name simply grows.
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
    // 11186 and 11535 are passed over, and only those two give way: from 11536 the next is 11537
    // as usual.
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
    // All ten cells of both rows are filled first, so that only the five emptied below can take a
    // number.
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
    // Walked row by row and by column within a row, the cells take 1, 2 and 3 in row 1, then 4 and
    // 5 in row 2. By columns, the cell below this one would have got 2.
    QCOMPARE(grid.cell(2, 1), QStringLiteral("image001.png"));
    QCOMPARE(grid.cell(3, 1), QStringLiteral("image002.png"));
    QCOMPARE(grid.cell(5, 1), QStringLiteral("image003.png"));
    QCOMPARE(grid.cell(2, 2), QStringLiteral("image004.png"));
    QCOMPARE(grid.cell(9, 2), QString());  // takes number 5, but a name column is never named
    QCOMPARE(grid.cell(4, 1), QStringLiteral("."));

    // 1700 empty rows of ten cells reach past both skipped numbers.
    SourceGrid big = SourceGrid::forChart(1700);
    markupEmptyCells(big, 1700);
    // With nothing skipped, a cell's number is (row - 1) * 10 + column + 1, here 1118 * 10 + 5 =
    // 11185. The next cell would get 11186 and so moves on to 11187.
    QCOMPARE(big.cell(4, 1119), QStringLiteral("image11185.png"));
    QCOMPARE(big.cell(5, 1119), QStringLiteral("image11187.png"));
    // One number has been skipped by now, so this cell has 1153 * 10 + 3 + 1 = 11534. Its
    // neighbour passes over 11535, and later cells run two ahead of the plain count.
    QCOMPARE(big.cell(2, 1154), QStringLiteral("image11534.png"));
    QCOMPARE(big.cell(3, 1154), QStringLiteral("image11536.png"));
}

void ImageNameMarkupTest::leavesCellsThatHoldAnything_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("em dash") << QStringLiteral("\u2014");
    QTest::newRow("hyphen") << QStringLiteral("-");
    // Only a cell without any character is empty: a single space is content and stays.
    QTest::newRow("space") << QStringLiteral(" ");
    QTest::newRow("a name") << QStringLiteral("mine.png");
}

void ImageNameMarkupTest::leavesCellsThatHoldAnything() {
    QFETCH(QString, text);
    SourceGrid grid = SourceGrid::forChart(2);
    grid.setCell(2, 1, text);
    markupEmptyCells(grid, 2);
    QCOMPARE(grid.cell(2, 1), text);
    QCOMPARE(grid.cell(0, 1), QString());  // numbers 1 and 2, not named
    QCOMPARE(grid.cell(1, 1), QString());
    // A cell that holds something takes no number. The number and code cells take 1 and 2, column
    // 2 is passed over, and column 3 gets 3, not 4.
    QCOMPARE(grid.cell(3, 1), QStringLiteral("image003.png"));
}

void ImageNameMarkupTest::startsAgainAtOneEachRun() {
    SourceGrid grid = SourceGrid::forChart(2);
    markupEmptyCells(grid, 2);
    // Columns 0 to 8 are all empty, so column 8 takes the ninth number.
    QCOMPARE(grid.cell(8, 1), QStringLiteral("image009.png"));
    markupEmptyCells(grid, 2);  // no vendor cell empty: nothing changes
    QCOMPARE(grid.cell(8, 1), QStringLiteral("image009.png"));
    // Emptied again to show that the count does not go on from the first run. Column 2 got
    // image003.png in that run and still holds it, so names can repeat in a grid marked up more
    // than once.
    grid.setCell(7, 1, u"");
    markupEmptyCells(grid, 2);
    // The number and code cells, still empty, take 1 and 2 again.
    QCOMPARE(grid.cell(7, 1), QStringLiteral("image003.png"));
}

void ImageNameMarkupTest::walksOnlyRowsBelowTheBound() {
    SourceGrid grid = SourceGrid::forChart();
    // A bound of 0 leaves no rows to walk. The bound itself is not walked either: with 2 below,
    // row 1 is named and row 2 stays empty.
    markupEmptyCells(grid, 0);
    QCOMPARE(grid.cell(2, 1), QString());
    markupEmptyCells(grid, 2);
    QCOMPARE(grid.cell(2, 0), QString());  // the caption row is not walked
    QCOMPARE(grid.cell(2, 1), QStringLiteral("image003.png"));
    QCOMPARE(grid.cell(2, 2), QString());
}

void ImageNameMarkupTest::spellsCodesAsPackagesDo_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isFileName");
    QTest::addColumn<QString>("key");  // empty: it spells no code
    QTest::newRow("chart code") << "U+1F600" << false << "1f600";
    QTest::newRow("chart sequence") << "U+1F468 U+200D U+1F469" << false << "1f468-200d-1f469";
    // The key is in lower case, joined by hyphens, without leading zeros and without the selector
    // FE0F. Dropping the selector lets U+2764 U+FE0F find a file named 2764.png, and the other way
    // round.
    QTest::newRow("chart code with its selector") << "U+2764 U+FE0F" << false << "2764";
    QTest::newRow("chart code with zeros") << "U+00A9" << false << "a9";
    QTest::newRow("not a code") << "grinning face" << false << "";
    QTest::newRow("an empty cell") << "" << false << "";
    QTest::newRow("hyphens") << "1f468-200d-1f469.png" << true << "1f468-200d-1f469";
    QTest::newRow("emoji_u and underscores")
        << "emoji_u1f468_200d_1f469.png" << true << "1f468-200d-1f469";
    QTest::newRow("upper case") << "1F600.png" << true << "1f600";
    QTest::newRow("a leading u") << "u1f600.png" << true << "1f600";
    QTest::newRow("spaces") << "1f1ec 1f1e7.png" << true << "1f1ec-1f1e7";
    QTest::newRow("the selector kept") << "2764-fe0f.png" << true << "2764";
    QTest::newRow("zeros kept") << "emoji_u00a9.png" << true << "a9";
    QTest::newRow("another extension") << "1f600.webp" << true << "1f600";
    // A numbered name spells no code, so a picture of that kind is not found by code.
    QTest::newRow("a numbered name") << "image001.png" << true << "";
    QTest::newRow("a name") << "smile.png" << true << "";
}

void ImageNameMarkupTest::spellsCodesAsPackagesDo() {
    QFETCH(QString, text);
    QFETCH(bool, isFileName);
    QFETCH(QString, key);
    // File names and chart cells are read by different functions, but both must end in the same
    // key. An empty optional becomes an empty string, which is how the table writes "no code".
    QCOMPARE((isFileName ? fileCodeKey(text) : codeKey(text)).value_or(QString()), key);
}

// A folder named after a vendor, in any letter case, is that vendor's; a file of that name is
// not, and neither are the folders inside it.
void ImageNameMarkupTest::findsEachVendorsFolderOnce() {
    testing::Workspace pictures;
    pictures.write("GOOG/emoji_u1f600.png", "g");
    pictures.write("twtr/1f600.png", "t");
    pictures.write("twtr/sub/1f603.png", "not in the folder itself");
    // A file in place of a folder gives Appl no folder, which is why forVendor(0) below finds
    // none.
    pictures.write("Appl", "a file, not a folder");
    pictures.write("image001.png", "numbered");
    const CodeFolders folders = CodeFolders::in(pictures.root());
    QVERIFY(!folders.isEmpty());
    QVERIFY(!folders.forVendor(0));
    // The path starts with the folder's name as it is on disk, GOOG and not Goog, so that it can
    // be opened where letter case counts.
    QCOMPARE(folders.forVendor(1)->pictureFor(u"U+1F600").value_or(QString()),
             QStringLiteral("GOOG/emoji_u1f600.png"));
    QCOMPARE(folders.forVendor(4)->pictureFor(u"U+1F600").value_or(QString()),
             QStringLiteral("twtr/1f600.png"));
    // The file is there, but one folder deeper, and the search does not go down.
    QVERIFY(!folders.forVendor(4)->pictureFor(u"U+1F603"));
    // A picture folder that does not exist counts as having no vendor folders; it is not a
    // failure.
    QVERIFY(CodeFolders::in(pictures.path("nowhere")).isEmpty());
}

// Goog has a folder of its own; Appl is numbered as before, and its names do not shift.
void ImageNameMarkupTest::namesCellsByCodeWhereAVendorHasAFolder() {
    testing::Workspace pictures;
    pictures.write("Goog/emoji_u1f600.png", "g");
    pictures.write("Goog/emoji_u1f468_200d_1f469.png", "g");
    // Leaves Appl and Goog, columns 2 and 3, empty in three rows. Column 4 has a name of its own
    // in row 1, which neither way of marking up may touch.
    auto fill = [](SourceGrid& grid) {
        grid.setLeadingCells(
            1, {u"1", u"U+1F600", u"", u"", u"kept.png", u"-", u"-", u"-", u"-", u"grinning face"});
        grid.setLeadingCells(2, {u"2", u"U+1F603", u"", u"", u"-", u"-", u"-", u"-", u"-", u"n"});
        grid.setLeadingCells(
            3, {u"3", u"U+1F468 U+200D U+1F469", u"", u"", u"-", u"-", u"-", u"-", u"-", u"n"});
    };
    SourceGrid numbered = SourceGrid::forChart(5);
    fill(numbered);
    // The grid without folders is the yardstick: Appl's cells must come out the same in both.
    markupEmptyCells(numbered, 4);
    SourceGrid byCode = SourceGrid::forChart(5);
    fill(byCode);
    const CodeFolders folders = CodeFolders::in(pictures.root());
    // The returned Markup is kept because the summary below takes its counts from it.
    const Markup markup = markupEmptyCells(byCode, 4, Markup(folders));
    for (int row = 1; row < 4; ++row)
        QCOMPARE(byCode.cell(2, row), numbered.cell(2, row));
    // Goog's cells take their numbers even though they are named by code. The six empty cells
    // count 1 to 6, so Appl gets 1, 3 and 5; if Goog took none, this would be image003.png.
    QCOMPARE(byCode.cell(2, 3), QStringLiteral("image005.png"));
    QCOMPARE(byCode.cell(3, 1), QStringLiteral("Goog/emoji_u1f600.png"));
    // The folder has no picture for U+1F603. The dash fills the cell, so a later run, which names
    // only empty cells, leaves it alone.
    QCOMPARE(byCode.cell(3, 2), QStringLiteral("\u2014"));
    QCOMPARE(byCode.cell(3, 3), QStringLiteral("Goog/emoji_u1f468_200d_1f469.png"));
    QCOMPARE(byCode.cell(4, 1), QStringLiteral("kept.png"));
    // Only vendors that had empty cells get a line, so Fb and the rest are absent. The 2 and 1 for
    // Goog add up to its three empty cells.
    QCOMPARE(markupSummary(markup, folders),
             (QStringList{"Appl: 3 empty cells given numbered names, as the picture folder has "
                          "no Appl folder",
                          "Goog: 2 empty cells named by code, 1 without a picture (\u2014)"}));
}

void ImageNameMarkupTest::prefersTheFileThatKeepsTheCodesSelector_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("picture");
    QTest::newRow("with the selector") << "U+2764 U+FE0F"
                                       << "Joy/2764-fe0f.png";
    QTest::newRow("without it") << "U+2764"
                                << "Joy/2764.png";
    // Both 263A files keep a selector that this code lacks, so spelling does not decide. By name
    // the capital A sorts before the small a, and 263A-FE0F.png wins.
    QTest::newRow("neither spelled exactly, the first by name") << "U+263A"
                                                                << "Joy/263A-FE0F.png";
}

void ImageNameMarkupTest::prefersTheFileThatKeepsTheCodesSelector() {
    QFETCH(QString, code);
    QFETCH(QString, picture);
    // Built from a list of names, so no files are needed. The first two share one key, as do the
    // last two, which leaves the choice to the rule under test.
    const CodeFolder folder(QStringLiteral("Joy"),
                            {"2764-fe0f.png", "2764.png", "263A-FE0F.png", "263a_fe0f.png"});
    QCOMPARE(folder.pictureFor(code).value_or(QString()), picture);
}

// A package ships its pictures beside their sources and notes; only a picture is a candidate.
void ImageNameMarkupTest::takesOnlyPictureFiles() {
    // The code 1f600 is spelled by five names, four of which sort before the .png one, so taking
    // the first match would give a wrong file. The extension may be in capitals, as in 1f604.GIF.
    const CodeFolder folder(QStringLiteral("Goog"), {"1f600", "1f600.ai", "1f600.json", "1f600.md",
                                                     "1f600.png", "1f603.json", "1f604.GIF"});
    QCOMPARE(folder.pictureFor(u"U+1F600").value_or(QString()), QStringLiteral("Goog/1f600.png"));
    QVERIFY(!folder.pictureFor(u"U+1F603"));
    QCOMPARE(folder.pictureFor(u"U+1F604").value_or(QString()), QStringLiteral("Goog/1f604.GIF"));
}

// Either could be meant: neither is taken.
void ImageNameMarkupTest::refusesTwoFoldersForOneVendor() {
    testing::Workspace pictures;
    // Needs a file system that tells letter case apart; elsewhere both writes would land in one
    // folder and nothing would be refused.
    pictures.write("Goog/emoji_u1f600.png", "g");
    pictures.write("goog/1f600.png", "g");
    // Two folders are a failure rather than a warning: in() gives up altogether, and failureOf
    // hands back the text.
    const QString failure = testing::failureOf([&] { CodeFolders::in(pictures.root()); });
    QVERIFY2(failure.contains(u"two folders for Goog, \"Goog\" and \"goog\""), qPrintable(failure));
}

void ImageNameMarkupTest::warnsOfVendorEntriesThatAreNoFolder_data() {
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("why");
    QTest::newRow("a file") << "file"
                            << "it is a file";
    QTest::newRow("a link to a folder") << "link"
                                        << "it is a link";
    QTest::newRow("a named pipe") << "pipe"
                                  << "it is a named pipe";
}

// The vendor keeps numbered names, as before, but the log says why.
void ImageNameMarkupTest::warnsOfVendorEntriesThatAreNoFolder() {
    QFETCH(QString, make);
    QFETCH(QString, why);
    testing::Workspace pictures;
    // The link's target is a real folder with a usable picture, so it is refused for being a link
    // and not for what it holds.
    pictures.write("elsewhere/1f600.png", "g");
    // A proper folder beside the bad entry: one vendor's trouble must not cost another its
    // pictures.
    pictures.write("Twtr/1f600.png", "t");
    // The POSIX calls below take bytes, so the path is put into the file system's encoding first.
    const QByteArray goog = QFile::encodeName(pictures.path("Goog"));
    if (make == u"file") pictures.write("Goog", "a file");
    // The target is relative and is resolved from the folder that holds the link, which is the
    // picture folder.
    if (make == u"link") QVERIFY(::symlink("elsewhere", goog.constData()) == 0);
    // Opening a pipe for reading waits until something writes to it, so code that opened the entry
    // to see what it is would hang here.
    if (make == u"pipe") QVERIFY(::mkfifo(goog.constData(), 0600) == 0);
    const CodeFolders folders = CodeFolders::in(pictures.root());
    QVERIFY(!folders.forVendor(1));
    QVERIFY(folders.forVendor(4));
    QCOMPARE(folders.warnings(),
             QStringList{"\"Goog\" in the picture folder is not Goog's folder, as " + why +
                         ": Goog's empty cells take numbered names"});
}

// No chart cell spells such a name: it is left out, and said so, rather than taken for missing.
void ImageNameMarkupTest::leavesOutNamesThatAreNotUtf8() {
    testing::Workspace pictures;
    pictures.write("Goog/1f603.png", "g");
    // The byte FF occurs nowhere in valid UTF-8, so no QString encodes to this name. It is
    // therefore put together as bytes and the file made with open rather than through the
    // workspace.
    const QByteArray strange = QFile::encodeName(pictures.path("Goog")) + "/1f600\xFF.png";
    // If open fails it returns -1, and close then fails as well, so this one check covers both
    // calls.
    QVERIFY(::close(::open(strange.constData(), O_CREAT | O_WRONLY, 0600)) == 0);
    // The folder has to be read while the file still exists, or there would be nothing to leave
    // out.
    const CodeFolders folders = CodeFolders::in(pictures.root());
    ::unlink(strange.constData());  // which the workspace, going by decoded names, cannot remove
    QCOMPARE(folders.forVendor(1)->pictureFor(u"U+1F603").value_or(QString()),
             QStringLiteral("Goog/1f603.png"));
    // The odd byte is written out as \xFF, which keeps the warning itself readable text.
    QCOMPARE(folders.warnings(),
             QStringList{"Left out of the folder \"Goog\": a file whose name is "
                         "not UTF-8, \"1f600\\xFF.png\""});
}

// The window's log gets what markup by code passed over, before the vendors' lines.
void ImageNameMarkupTest::sessionLogsWhatWasPassedOver() {
    testing::Workspace workspace;
    // Between the caption and the footer there is one row, with Appl and Goog empty and hyphens
    // for the other vendors. One empty cell per vendor is what the counts below rest on.
    const QString chart = workspace.write("chart.csv", "h\n1;U+1F600;;;-;-;-;-;-;n\nfooter\n");
    workspace.write("pics/Appl", "a file");
    workspace.write("pics/Goog/1f600.png", "g");
    ChartSession session;
    session.openChart(chart);
    // Splitting comes before markup, as it fills the grid whose empty cells are to be named.
    session.splitChart([] { return QString(); });
    session.choosePictureFolder(workspace.path("pics"));
    // pictureFolder() is dereferenced here, so a folder must have been chosen first. The warning
    // comes ahead of the vendors' lines, and these follow the order of the columns.
    QCOMPARE(session.markUpEmptyCells(CodeFolders::in(*session.pictureFolder())),
             (QStringList{"\"Appl\" in the picture folder is not Appl's folder, as it is a file: "
                          "Appl's empty cells take numbered names",
                          "Appl: 1 empty cells given numbered names, as the picture folder has "
                          "no Appl folder",
                          "Goog: 1 empty cells named by code, 0 without a picture (\u2014)"}));
}

// Makes this a test program of its own, run without a graphical application.
QTEST_GUILESS_MAIN(ImageNameMarkupTest)
#include "tst_image_name_markup.moc"
