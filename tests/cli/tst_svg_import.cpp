// zephrane-batch import with folders of SVG files, run as a user runs it: small sets made here,
// named by code and by name, beside the test file's rows; what is matched, drawn and refused.

#include "batch_runner.h"
#include "fixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <sched.h>
#include <sys/stat.h>

using namespace zephrane;

namespace {

using testing::batch;
using testing::chartLineOf;
using testing::folderEntries;
using testing::Run;

const QByteArray testFile =
    "# emoji-test.txt\n"
    "1F600 ; fully-qualified # x E1.0 grinning face\n"
    "1F468 200D 1F469 ; fully-qualified # x E2.0 couple\n"
    "2764 FE0F ; fully-qualified # x E0.6 red heart\n"
    "1F3C4 1F3FF 200D 2640 FE0F ; fully-qualified # x E4.0 woman surfing: dark skin tone\n"
    "1F9D1 200D 1F3A8 ; fully-qualified # x E12.1 artist\n"
    "1FA85 ; fully-qualified # x E12.0 pi\xC3\xB1"
    "ata\n"
    "0023 FE0F 20E3 ; fully-qualified # x E0.6 keycap: #\n"
    "002A FE0F 20E3 ; fully-qualified # x E2.0 keycap: *\n";

// A square picture: a red circle, drawn with a gradient for good measure.
QByteArray picture(const QByteArray& colour = "#d22") {
    // It has a viewBox and no width or height, so the size it is drawn at comes from the run
    // alone. The colour is the gradient's outer stop.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 36 36\"><defs>"
           "<radialGradient id=\"g\"><stop offset=\"0\" stop-color=\"#fff\"/><stop offset=\"1\" "
           "stop-color=\"" +
           colour +
           "\"/></radialGradient></defs><circle cx=\"18\" cy=\"18\" r=\"16\" "
           "fill=\"url(#g)\"/></svg>";
}

// Each file of the folder's tree and its bytes.
QMap<QString, QByteArray> treeOf(const QString& root) {
    // Keys are paths relative to the root, so trees under different roots compare equal when their
    // files do. Folders are not recorded, so an empty one goes unnoticed.
    QMap<QString, QByteArray> files;
    const QDir top(root);
    // A queue of folders still to be read: subfolders join at the end and the loop stops once none
    // is left.
    QList<QString> folders{root};
    while (!folders.isEmpty()) {
        const QDir folder(folders.takeFirst());
        for (const QFileInfo& entry :
             folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
            if (entry.isDir())
                folders.append(entry.filePath());
            else
                files.insert(top.relativeFilePath(entry.filePath()),
                             testing::readFile(entry.filePath()));
        }
    }
    return files;
}

}  // namespace

// Each test writes the list and a folder of SVG files into its own workspace, runs import on them
// and checks the exit code, the messages and what the output folder holds. The tests that succeed
// look at names, sizes and bytes of the pictures drawn. Those that fail check above all that the
// output folder was never made, since one bad file or unclear match must stop the whole import.
// Nothing is kept in the class; the one thing a test changes outside its workspace is the
// process's set of cores, which sameBytesOnOneCore puts back.
class SvgImportTest : public QObject {
    Q_OBJECT

  private slots:
    void filesNamedByCode();
    void filesNamedByName();
    void sizeAndAspect();
    void mixedWithAFontAndGenerated();
    void sameBytesOnOneCore();
    void matchingProblemsWriteNothing_data();
    void matchingProblemsWriteNothing();
    void badFilesWriteNothing_data();
    void badFilesWriteNothing();
    void everyBadFileIsListed();
    void referencesAreNeverFollowed();
    void wrongArguments_data();
    void wrongArguments();
};

void SvgImportTest::filesNamedByCode() {
    testing::Workspace workspace;
    const QString list = workspace.write("emoji-test.txt", testFile);
    // Between them, these four names cover lower and upper case, a prefix before the code, a
    // missing FE0F and dropped leading zeros: 23-20e3 must find the row 0023 FE0F 20E3.
    workspace.write("twemoji/1f600.svg", picture());
    workspace.write("twemoji/1F468-200D-1F469.svg", picture());
    workspace.write("twemoji/emoji_u2764.svg", picture());
    workspace.write("twemoji/23-20e3.svg", picture());
    workspace.write("twemoji/1f98a.svg", picture());  // a row the list does not have
    workspace.write("twemoji/LICENSE", "not a picture");
    const QString out = workspace.path("emoji");
    // The slash at the end of the folder's path must not show twice in the message below.
    const Run run =
        batch({"import", list, "--svg", "Twtr=" + workspace.path("twemoji/"), "--out", out});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // 72 pixels is the size when none is given. The 2 files of no row are 1f98a.svg and LICENSE: a
    // file that matches nothing is counted and does not fail the run.
    QVERIFY2(run.err.contains("Twtr from twemoji/ (SVG, 72 px): 4 pictures; 2 files of no row\n"),
             run.err.constData());
    // The pictures are named by the list's codes, not by the source files: the prefix is gone, the
    // letters are small and the FE0F is back.
    QCOMPARE(
        folderEntries(out + "/pictures/Twtr"),
        QStringList({"1f468-200d-1f469.png", "1f600.png", "23-fe0f-20e3.png", "2764-fe0f.png"}));
    // The seven empty places between code and name belong to the vendors. Twtr has a picture of
    // this row and the others were not imported, so no place is marked.
    QCOMPARE(chartLineOf(out + "/chart.csv", "U+1F600"),
             QByteArray("1;U+1F600;;;;;;;;grinning face"));
    // The dash stands in Twtr's place, the fifth, because that vendor was imported without a
    // picture for this row. Vendors that took no part stay empty.
    QCOMPARE(chartLineOf(out + "/chart.csv", "U+1FA85"),
             QByteArray("6;U+1FA85;;;;;\xE2\x80\x94;;;pi\xC3\xB1"
                        "ata"));
}

void SvgImportTest::filesNamedByName() {
    testing::Workspace workspace;
    const QString list = workspace.write("emoji-test.txt", testFile);
    // woman-surfing-dark must find "woman surfing: dark skin tone", artist-default the plain
    // artist, and pinata the name with its ñ. keycap-hashtag and bed are the 2 files of no row.
    for (const char* name : {"grinning-face.svg", "woman-surfing-dark.svg", "artist-default.svg",
                             "pinata.svg", "keycap-hashtag.svg", "bed.svg"})
        workspace.write(QStringLiteral("fluent/") + name, picture("#22d"));
    const QString out = workspace.path("emoji");
    // The vendor is given in small letters; the message and the folder use Wind.
    const Run run =
        batch({"import", list, "--svg", "wind=" + workspace.path("fluent"), "--out", out});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.err.contains(
                 "Wind from fluent/ (SVG named by name, 72 px): 4 pictures; 2 files of no row\n"),
             run.err.constData());
    // Files found by name are still written under their row's code, so both ways of naming give
    // the same kind of folder.
    QCOMPARE(folderEntries(out + "/pictures/Wind"),
             QStringList({"1f3c4-1f3ff-200d-2640-fe0f.png", "1f600.png", "1f9d1-200d-1f3a8.png",
                          "1fa85.png"}));
}

void SvgImportTest::sizeAndAspect() {
    testing::Workspace workspace;
    const QString list = workspace.write("emoji-test.txt", testFile);
    // Twice as wide as high, so a picture stretched or padded to a square would show in the size
    // below.
    workspace.write("set/1f600.svg",
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"30\">"
                    "<rect width=\"60\" height=\"30\" fill=\"#00f\" fill-opacity=\"0.5\"/></svg>");
    const QString out = workspace.path("emoji");
    const Run run = batch(
        {"import", list, "--svg", "Twtr=" + workspace.path("set"), "--size", "40", "--out", out});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(run.err.contains("(SVG, 40 px): 1 pictures"));
    QImage drawn;
    QVERIFY(drawn.load(out + "/pictures/Twtr/1f600.png", "PNG"));
    // The size is that of the longer side: 60 becomes 40, and 30 shrinks by the same factor to 20.
    QCOMPARE(drawn.size(), QSize(40, 20));
    QVERIFY(drawn.hasAlphaChannel());
    // Half opacity gives an alpha of about 128, with 1 allowed for rounding. pixel() returns
    // colours not multiplied by alpha, so the blue must still be the full 255.
    const QRgb middle = drawn.pixel(20, 10);
    QCOMPARE(qBlue(middle), 255);
    QVERIFY(qAbs(qAlpha(middle) - 128) <= 1);
}

void SvgImportTest::mixedWithAFontAndGenerated() {
    testing::Workspace workspace;
    const QString list = workspace.write("emoji-test.txt", testFile);
    workspace.write("set/1f600.svg", picture());
    workspace.write("set/2764-fe0f.svg", picture());
    const QString out = workspace.path("emoji");
    const Run run = batch({"import", list, "--font", "Goog=" + testing::testFont("strikes.ttf"),
                           "--svg", "Twtr=" + workspace.path("set"), "--out", out});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // 8 emoji are the rows of the list, whether or not they have a picture. The font and the
    // folder each fill their own vendor in one run.
    QVERIFY(run.err.contains("Imported 8 emoji: Appl 0 pictures, Goog 3, FB 0, Wind 0, Twtr 2,"));
    // Markup names exactly the pictures drawn, and generation embeds them byte for byte.
    const QString records = workspace.path("twtr.xml");
    // Generates from the folder that import has just written, which shows that the chart and the
    // pictures fit together as they stand.
    const Run generated =
        batch({"generate", "--chart", out + "/chart.csv", "--pictures", out + "/pictures",
               "--markup", "--vendor", "Twtr", "--out", records});
    QVERIFY2(generated.exitCode == 0, generated.err.constData());
    // 2 records and 6 rows without a picture account for all 8 rows.
    QVERIFY2(generated.err.contains("Twtr: 2 records, 6 rows without a picture"),
             generated.err.constData());
    // The dump gives a picture's SHA-256, so finding the hash of the PNG file there shows that the
    // record holds those very bytes.
    const Run dumped = batch({"dump", records});
    QVERIFY(dumped.out.contains(
        QCryptographicHash::hash(testing::readFile(out + "/pictures/Twtr/1f600.png"),
                                 QCryptographicHash::Sha256)
            .toHex()));
}

void SvgImportTest::sameBytesOnOneCore() {
    testing::Workspace workspace;
    const QString list = workspace.write("emoji-test.txt", testFile);
    for (const char* name : {"1f600", "1f468-200d-1f469", "2764", "1f3c4-1f3ff-200d-2640-fe0f",
                             "1f9d1-200d-1f3a8", "1fa85"})
        workspace.write(QStringLiteral("set/%1.svg").arg(name), picture());
    // Ends with --out, so that each run only has to append its own folder.
    const QStringList arguments{"import", list, "--svg", "Twtr=" + workspace.path("set"), "--out"};
    const Run all = batch(arguments + QStringList{workspace.path("all")});
    QVERIFY2(all.exitCode == 0, all.err.constData());
    // The program takes the cores the process may run on, as a child inherits them.
    cpu_set_t cores;
    // The set in force is saved first, because it is needed to undo the change below. 0 means the
    // calling thread.
    QCOMPARE(sched_getaffinity(0, sizeof cores, &cores), 0);
    cpu_set_t one;
    // A cpu_set_t starts with undefined contents, so it is emptied before a core is added.
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    // Needs core 0 to be one the process may use; otherwise the call returns -1 and the test ends
    // here.
    QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
    const Run alone = batch(arguments + QStringList{workspace.path("one")});
    // Undone before the run's result is looked at: a failed check returns at once, and would leave
    // the tests that follow on one core.
    QCOMPARE(sched_setaffinity(0, sizeof cores, &cores), 0);
    QVERIFY2(alone.exitCode == 0, alone.err.constData());
    QCOMPARE(treeOf(workspace.path("one")), treeOf(workspace.path("all")));
    // 6 pictures and chart.csv. Without this count, two empty trees would pass as equal.
    QCOMPARE(treeOf(workspace.path("all")).size(), 7);
}

void SvgImportTest::matchingProblemsWriteNothing_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("problem");
    // The two names differ only in case, so this row needs a file system that keeps them apart.
    // Both are codes of row 1, and the message must name both.
    QTest::newRow("two files, one row")
        << QStringList{"1f600.svg", "1F600.svg", "2764.svg"}
        << "line 2, \u2116 1: The Twtr SVG files \"1F600.svg\", \"1f600.svg\" all match this row";
    // "keycap" alone fits "keycap: #" and "keycap: *", rows 7 and 8. The problem is reported at
    // the later row and points back to the earlier one. The other two files match one row each.
    QTest::newRow("one file, two rows")
        << QStringList{"keycap.svg", "grinning-face.svg", "couple.svg"}
        << "line 9, \u2116 8: The Twtr SVG file \"keycap.svg\" matches this row and the row \u2116 "
           "7 "
           "on line 8, not one row";
}

void SvgImportTest::matchingProblemsWriteNothing() {
    QFETCH(QStringList, files);
    QFETCH(QString, problem);
    testing::Workspace workspace;
    const QString list = workspace.write("emoji-test.txt", testFile);
    for (const QString& file : files)
        workspace.write("set/" + file, picture());
    const Run run = batch(
        {"import", list, "--svg", "Twtr=" + workspace.path("set"), "--out", workspace.path("out")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.err).contains(problem), run.err.constData());
    // The output folder does not exist at all, although other files of the same run had a clear
    // match.
    QCOMPARE(folderEntries(workspace.root()), QStringList({"emoji-test.txt", "set"}));
}

void SvgImportTest::badFilesWriteNothing_data() {
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QString>("reason");
    // The cut removes the closing tag and the end of the circle's fill attribute, so the text
    // stops inside a tag.
    QTest::newRow("cut short") << picture().chopped(10) << "it is not XML";
    QTest::newRow("empty") << QByteArray() << "\"2764.svg\": it is empty";
    // The length is given because the constructor would otherwise stop at the NUL: 4 bytes before
    // it, itself, and 2 after make 7.
    QTest::newRow("a NUL") << QByteArray("<svg\0/>", 7) << "it is not XML";
    QTest::newRow("declared too large")
        << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"10\"/>")
        << "it declares a size of 100000 \u00d7 10 pixels, over the 4096 \u00d7 4096";
    // The innermost element, the one path that the groups below multiply.
    QByteArray bomb =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 9 9\"><path id=\"a0\" "
        "d=\"M0 0h1v1z\"/>";
    // Each group uses the one before it ten times, so the group at level n draws 10 to the power n
    // paths. Level 6 alone comes to a million, past the limit of 250,000, and level 11 to a
    // hundred billion, from a file of a few kilobytes.
    for (int level = 1; level < 12; ++level) {
        bomb += "<g id=\"a" + QByteArray::number(level) + "\">";
        for (int copy = 0; copy < 10; ++copy)
            bomb += "<use href=\"#a" + QByteArray::number(level - 1) + "\"/>";
        bomb += "</g>";
    }
    QTest::newRow("a <use> bomb") << bomb + "</svg>"
                                  << "it draws more than 250,000 elements once its references";
    // 5 MB of text in a description that draws nothing: the size of the file itself must be what
    // refuses it.
    QTest::newRow("too large a file")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 9 9\"><desc>" +
               QByteArray(5 * 1024 * 1024, 'x') + "</desc></svg>"
        << "The file is larger than 4 MB";
}

void SvgImportTest::badFilesWriteNothing() {
    QFETCH(QByteArray, svg);
    QFETCH(QString, reason);
    testing::Workspace workspace;
    const QString list = workspace.write("emoji-test.txt", testFile);
    // A good picture in the same folder, on an earlier row, to show that it is not kept once the
    // other file fails.
    workspace.write("set/1f600.svg", picture());
    workspace.write("set/2764.svg", svg);
    QElapsedTimer timer;
    timer.start();
    const Run run = batch(
        {"import", list, "--svg", "Sams=" + workspace.path("set"), "--out", workspace.path("out")});
    QCOMPARE(run.exitCode, 1);
    // The <use> bomb is what this guards against: drawing all its copies would take far longer
    // than counting them. The limit is loose so that a slow machine still passes.
    QVERIFY(timer.elapsed() < 20'000);
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.contains("line 4, \u2116 3: The Sams SVG file \"2764.svg\""), run.err.constData());
    QVERIFY2(err.contains(reason), run.err.constData());
    QCOMPARE(folderEntries(workspace.root()), QStringList({"emoji-test.txt", "set"}));
}

// Once one file fails the run, the files after it are checked, not drawn: a size declared too
// large is found without drawing, and listed with the rest.
void SvgImportTest::everyBadFileIsListed() {
    testing::Workspace workspace;
    const QString list = workspace.write("emoji-test.txt", testFile);
    // On the first row, so it fails before the other two files have their turn.
    workspace.write("set/1f600.svg", picture().chopped(10));
    workspace.write("set/1f468-200d-1f469.svg", picture());
    workspace.write("set/2764.svg",
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"10\"/>");
    const Run run = batch(
        {"import", list, "--svg", "Sams=" + workspace.path("set"), "--out", workspace.path("out")});
    QCOMPARE(run.exitCode, 1);
    const QString err = QString::fromUtf8(run.err);
    // The count takes in both broken files and leaves out the good one between them, so checking
    // goes on after the first failure.
    QVERIFY2(err.contains("the lists have 2 problems"), run.err.constData());
    QVERIFY2(err.contains("\"1f600.svg\" is not drawn: it is not XML"), run.err.constData());
    QVERIFY2(err.contains("\"2764.svg\" is not drawn: it declares a size of 100000"),
             run.err.constData());
    QCOMPARE(folderEntries(workspace.root()), QStringList({"emoji-test.txt", "set"}));
}

// Each file names a named pipe beside it, which would block whatever opened it for reading: the
// run ends, so nothing opened them. The document type's file is not loaded, and the rest are
// refused before drawing.
void SvgImportTest::referencesAreNeverFollowed() {
    testing::Workspace workspace;
    const QString list = workspace.write("emoji-test.txt", testFile);
    const QString set = workspace.path("set");
    // mkfifo does not create missing folders, so the folder must exist before the pipes are made.
    QVERIFY(QDir().mkpath(set));
    // other.svg lies in the imported folder with the right ending, but its name matches no row;
    // reading it as a picture would block as well.
    for (const char* pipe : {"pipe.png", "other.svg", "pipe.css", "pipe.dtd"})
        QCOMPARE(::mkfifo(QFile::encodeName(set + '/' + pipe).constData(), 0600), 0);
    const QByteArray start =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://"
        "www.w3.org/1999/xlink\" viewBox=\"0 0 9 9\">";
    // Four ways to point outside the file: an absolute file address, a relative reference with the
    // older xlink:href, an import in a style sheet, and an external document type.
    workspace.write("set/1f600.svg", start + "<image href=\"file://" + QFile::encodeName(set) +
                                         "/pipe.png\" width=\"9\" height=\"9\"/></svg>");
    workspace.write("set/2764.svg", start + "<use xlink:href=\"other.svg#x\"/></svg>");
    workspace.write("set/1f9d1-200d-1f3a8.svg",
                    start +
                        "<style>@import url(pipe.css);</style><rect width=\"9\" "
                        "height=\"9\"/></svg>");
    workspace.write("set/1fa85.svg", "<!DOCTYPE svg SYSTEM \"file://" + QFile::encodeName(set) +
                                         "/pipe.dtd\">" + start + "<rect width=\"9\"/></svg>");
    const QString out = workspace.path("out");
    testing::RunLimits limits;
    // Opening a pipe for reading waits until something writes to it, and nothing does here. The
    // time limit turns that wait into a failed test.
    limits.seconds = 30;
    const Run run = batch({"import", list, "--svg", "Twtr=" + set, "--out", out}, limits);
    // Checked before the exit code, which says nothing about a run that was stopped.
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.contains(QStringLiteral("\"1f600.svg\" is not drawn: it refers to \"file://%1/"
                                         "pipe.png\", outside itself")
                              .arg(set)),
             run.err.constData());
    QVERIFY(
        err.contains("\"2764.svg\" is not drawn: it refers to \"other.svg#x\", outside itself"));
    QVERIFY(err.contains("\"1f9d1-200d-1f3a8.svg\" is not drawn: its style sheet has an at-rule"));
    // The document type alone is no problem: its file is passed over and the picture accepted. The
    // run fails because of the other three.
    QVERIFY(!err.contains("1fa85.svg"));
    QVERIFY(!QFileInfo::exists(out));
}

void SvgImportTest::wrongArguments_data() {
    QTest::addColumn<QStringList>("options");
    // 2 is expected where the arguments contradict the rules by themselves, and 1 where the fault
    // shows only on looking at the disk, as with the missing folder in the last row.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no vendor") << QStringList{"--svg", "set"} << 2
                               << "does not begin with a vendor";
    QTest::newRow("no folder") << QStringList{"--svg", "Twtr="} << 2 << "names no folder";
    // The second is written in small letters, so vendors must be compared without regard to case
    // for the two to clash.
    QTest::newRow("a vendor twice")
        << QStringList{"--svg", "Twtr=a", "--svg", "twtr=b"} << 2 << "--svg gives Twtr twice";
    QTest::newRow("a font's vendor") << QStringList{"--font", "Goog=x.ttf", "--svg", "Goog=set"}
                                     << 2 << "--font and --svg both give Goog";
    QTest::newRow("size too large") << QStringList{"--svg", "Twtr=set", "--size", "5000"} << 2
                                    << "--size must be a number of pixels from 1 to";
    QTest::newRow("no such folder")
        << QStringList{"--svg", "Twtr=missing"} << 1 << "Cannot read the SVG folder \"missing\"";
}

void SvgImportTest::wrongArguments() {
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    testing::Workspace workspace;
    const QString list = workspace.write("emoji-test.txt", testFile);
    // No folder or font named in the rows is ever made, so the rows expecting 2 also show that the
    // arguments are judged before those paths are looked for.
    const Run run = batch(QStringList{"import", list, "--out", workspace.path("out")} + options);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
}

QTEST_GUILESS_MAIN(SvgImportTest)
#include "tst_svg_import.moc"
