// zephrane-batch import, run as a user runs it: saved list pages in, a chart and its pictures
// out, which generate then turns into every vendor's records exactly; all or nothing.

#include "batch_runner.h"
#include "fixtures.h"
#include "list_page.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocale>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace zephrane;

namespace {

using testing::batch;
using testing::Run;

// The order is a rule: the same index picks a name here, for the dumped .cds file, and a picture
// in MadeEmoji::pictures. A name out of place would compare one vendor's records with another's
// pictures.
const char* const vendors[] = {"Appl", "Goog", "FB", "Wind", "Twtr", "Joy", "Sams"};

// Hidden entries count, because an unfinished import works in a folder whose name starts with a
// dot. QDir sorts by name, so expected lists can be written out in a fixed order, dot names first.
QStringList folderEntries(const QString& path) {
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

// The slots share no fields. Qt Test runs a slot once for each row of the _data slot of the same
// name, and what a test needs on disk goes into a Workspace of its own.
class ImportTest : public QObject {
    Q_OBJECT

  private slots:
    void importedListsGenerateEveryVendorsRecords();
    void aBrokenPageLeavesNothing_data();
    void aBrokenPageLeavesNothing();
    void anExistingFolderIsRefused();
    void aFolderLeftByAKilledImportIsRemoved();
    void tellsWhatItDid_data();
    void tellsWhatItDid();
    void wrongArguments_data();
    void wrongArguments();
};

// Import and generate are judged through a third command, dump, whose text is rebuilt here from
// the made emoji.
void ImportTest::importedListsGenerateEveryVendorsRecords() {
    testing::Workspace workspace;
    // The full list, and the modifier-sequence page in the older captions.
    const testing::ListPageLayout full{.first = 0, .rows = 300};
    // Starting at 5000 keeps this page's made emoji, 5000 to 5079, apart from the first page's 0
    // to 299.
    const testing::ListPageLayout modifiers{.first = 5000, .rows = 80, .older = true};
    const QString fullPage = workspace.write("full-emoji-list.html", testing::listPage(full));
    const QString modifierPage =
        workspace.write("full-emoji-modifiers.html", testing::listPage(modifiers));
    const QString out = workspace.path("emoji");
    const Run imported = batch({"import", fullPage, modifierPage, "--out", out});
    QCOMPARE(imported.exitCode, 0);
    // The one --out pattern yields a file per vendor: {vendor} becomes Appl, Goog and so on, the
    // names dump is given below.
    const Run generated =
        batch({"generate", "--chart", out + "/chart.csv", "--pictures", out + "/pictures",
               "--markup", "--vendor", "all", "--out", workspace.path("{vendor}.cds"), "--quiet"});
    QVERIFY2(generated.exitCode == 0, generated.err.constData());
    for (int vendor = 0; vendor < testing::listPageVendors; ++vendor) {
        QByteArray expected = "No\tCode\tName\tImageBytes\tImageSHA256\n";
        // A record's number is its row's in the chart, which holds both pages' rows in order.
        int chartRow = 0;
        // With 300 rows in the first page, its first row is record 1 and the first modifier row is
        // record 301.
        for (const testing::ListPageLayout& layout : {full, modifiers}) {
            for (int row = 0; row < layout.rows; ++row) {
                // Counted before the test for a picture: a row without this vendor's picture
                // yields no record but still uses up its number, so the numbers may have gaps.
                ++chartRow;
                const testing::MadeEmoji emoji = testing::madeEmoji(layout.first + row);
                const QByteArray& picture = emoji.pictures[size_t(vendor)];
                if (picture.isEmpty()) continue;
                expected += QByteArray::number(chartRow) + '\t' + emoji.code.toUtf8() + '\t' +
                            emoji.name.toUtf8() + '\t' + QByteArray::number(picture.size()) + '\t' +
                            QCryptographicHash::hash(picture, QCryptographicHash::Sha256).toHex() +
                            '\n';
            }
        }
        const Run dumped =
            batch({"dump", workspace.path(QString::fromLatin1(vendors[vendor]) + ".cds")});
        // The whole text is compared, so a missing, extra or reordered record fails as surely as a
        // changed picture.
        QCOMPARE(dumped.out, expected);
    }
}

void ImportTest::aBrokenPageLeavesNothing_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("said");
    // The row and line numbers expected below follow from these 120 rows and from how listPage
    // lays them out; a change to either moves them.
    const QByteArray page = testing::listPage({.rows = 120});
    // Half the page ends in the middle of a row's pictures.
    QTest::newRow("cut short")
        << page.left(page.size() / 2)
        << QByteArray(
               "\xE2\x84\x96 60: The page ends inside a row, in its Twtr picture, as a "
               "download cut short does; the last whole row is \xE2\x84\x96 59 on line 74");
    // Cutting here drops the closing tag but leaves all 120 rows whole, so the message has no
    // unfinished row to name.
    const qsizetype tableEnd = page.lastIndexOf("</table>");
    QTest::newRow("cut after a row's end")
        << page.left(tableEnd)
        << QByteArray(
               "The page ends inside the table, as a download cut short does; the last "
               "whole row is \xE2\x84\x96 120");
    // The zeros start exactly at tableEnd, so that offset is the byte named. English formatting
    // groups its digits, as 12345 becomes 12,345.
    QTest::newRow("a tail of zeros") << page.left(tableEnd) + QByteArray(4096, '\0')
                                     << "The page holds a NUL byte at byte " +
                                            QLocale(QLocale::English).toString(tableEnd).toUtf8();
    // The 8 is the length of the closing table tag, so the stray table follows right behind the
    // real one. The insertion works on a copy because page is const.
    QTest::newRow("a stray table")
        << QByteArray(page).insert(tableEnd + 8,
                                   "<table><tr><td>7</td><td>U+1F600</td></tr></table>")
        << QByteArray("\xE2\x84\x96 7: The row is in a table without the caption row");
}

void ImportTest::aBrokenPageLeavesNothing() {
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, said);
    testing::Workspace workspace;
    const QString broken = workspace.write("broken.html", page);
    const Run run = batch({"import", broken, "--out", workspace.path("emoji")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(said), run.err.constData());
    // Neither the output folder nor a hidden partial one may remain beside the input.
    QCOMPARE(folderEntries(workspace.root()), QStringList{"broken.html"});
}

void ImportTest::anExistingFolderIsRefused() {
    testing::Workspace workspace;
    const QString page = workspace.write("page.html", testing::listPage({.rows = 3}));
    // The folder is empty, and that is still refused: what counts is that the name is taken.
    QDir().mkpath(workspace.path("emoji"));
    const Run run = batch({"import", page, "--out", workspace.path("emoji")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("name a folder that does not exist yet"), run.err.constData());
    QCOMPARE(folderEntries(workspace.path("emoji")), QStringList());
    QCOMPARE(folderEntries(workspace.root()), QStringList({"emoji", "page.html"}));
}

void ImportTest::aFolderLeftByAKilledImportIsRemoved() {
    testing::Workspace workspace;
    const QString page = workspace.write("page.html", testing::listPage({.rows = 3}));
    // A process that has ended: its id is no process's now.
    const pid_t child = ::fork();
    // _exit skips the exit handlers and buffered output that the child inherited from the test
    // process.
    if (child == 0) ::_exit(0);
    // Waiting also reaps the child. Until then it would be a zombie whose id still counts as a
    // process.
    QVERIFY(child > 0 && ::waitpid(child, nullptr, 0) == child);
    // The id inside the name is what tells an abandoned folder from one in use; both folders here
    // are otherwise named alike.
    const QString abandoned = QStringLiteral(".emoji.partial-%1-a1b2c3").arg(child);
    workspace.write(abandoned + QStringLiteral("/pictures/Appl/1f600.png"), "half");
    // This test's own process is alive: its folder could be an import under way.
    const QString running = QStringLiteral(".emoji.partial-%1-d4e5f6").arg(::getpid());
    workspace.write(running + QStringLiteral("/chart.csv"), "half");
    const Run run = batch({"import", page, "--out", workspace.path("emoji")});
    QCOMPARE(run.exitCode, 0);
    // The dead process's folder is gone with the file nested in it, while the live one's stays.
    QCOMPARE(folderEntries(workspace.root()), QStringList({running, "emoji", "page.html"}));
}

void ImportTest::tellsWhatItDid_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("told");
    // The made page has 22 emoji but 20 pictures for each vendor, so the two counts can't be
    // confused. The text list adds one emoji and no pictures: 22 + 1 = 23, and the picture totals
    // stay at 20.
    QTest::newRow("summary") << QStringList()
                             << QByteArray(
                                    "\"page.html\": 22 emoji: Appl 20 pictures, Goog 20, FB "
                                    "20, Wind 20, Twtr 20, Joy 20, Sams 20\n"
                                    "\"emoji-test.txt\": 1 emoji (fully-qualified), 1 lines "
                                    "of other statuses left out\n"
                                    "Imported 23 emoji: Appl 20 pictures, Goog 20, FB 20, "
                                    "Wind 20, Twtr 20, Joy 20, Sams 20\n");
    QTest::newRow("quiet") << QStringList{"--quiet"} << QByteArray();
}

void ImportTest::tellsWhatItDid() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, told);
    testing::Workspace workspace;
    workspace.write("page.html", testing::listPage({.rows = 22}));
    workspace.write("emoji-test.txt",
                    "1F9D1 ; fully-qualified # x E1.0 person\n"
                    "1F9D2 ; unqualified # x E1.0 child\n");
    // The command line uses bare names, and the expected messages repeat them without a folder, so
    // the current folder must be the workspace.
    QDir::setCurrent(workspace.root());
    const Run run =
        batch(QStringList{"import", "page.html", "emoji-test.txt", "--out", "emoji"} + options);
    QCOMPARE(run.exitCode, 0);
    // Equality rather than a search: an extra line fails, and under --quiet so does any output at
    // all.
    QCOMPARE(run.err, told);
    QCOMPARE(run.out, QByteArray());
}

// Exit code 2 stands for a wrong command line, against 1 for an import that fails and 0 for help.
void ImportTest::wrongArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("no list") << QStringList{"import", "--out", "x"} << 2
                             << QByteArray("no list given");
    QTest::newRow("no folder") << QStringList{"import", "page.html"} << 2
                               << QByteArray("--out is missing");
    QTest::newRow("help") << QStringList{"help", "import"} << 0
                          << QByteArray("zephrane-batch import full-emoji-list.html");
    // Qt's help lists --help-all beside --help.
    QTest::newRow("help-all") << QStringList{"import", "--help-all"} << 0
                              << QByteArray("zephrane-batch import full-emoji-list.html");
}

void ImportTest::wrongArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, said);
    const Run run = batch(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // The two streams are joined because help and complaints need not use the same one.
    QVERIFY2((run.out + run.err).contains(said), (run.out + run.err).constData());
}

// Supplies a main without a GUI, so no display is needed. The moc file is included after it
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(ImportTest)
#include "tst_import.moc"
