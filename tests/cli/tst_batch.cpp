// zephrane-batch, run as a user runs it: results, exit codes and messages.

#include "batch_runner.h"
#include "fixtures.h"
#include "png_fixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTest>

using namespace zephrane;

// Lets the enum travel as a test data column through addColumn and QFETCH. The macro has to stand
// at global scope, which is why it comes before the unnamed namespace and spells the type in full.
Q_DECLARE_METATYPE(zephrane::testing::RunLimits::Out)

namespace {

using testing::batch;
using testing::Run;

QString example(const QString& relative) {
    return testing::sourcePath("examples/" + relative);
}

// An XML data-packet file of the emoji fields with these records.
QByteArray emojiPacket(const QByteArray& records) {
    // The records go in as they are, so a caller has to escape its own attribute values and
    // base64-encode the pictures. Attributes a record leaves out become missing fields, which the
    // dump and extract tests rely on.
    return "<datapacket format=\"zephrane\" version=\"1\">\n<fields>\n"
           "<field name=\"No\" kind=\"Integer\"/>\n"
           "<field name=\"Code\" kind=\"String\" width=\"128\"/>\n"
           "<field name=\"Name\" kind=\"String\" width=\"160\"/>\n"
           "<field name=\"Image\" kind=\"Graphic\"/>\n</fields>\n<records>\n" +
           records + "</records>\n</datapacket>\n";
}

// The vendor and markup defaults suit the tests that only need a packet to work on. The ending of
// `out` picks the format written: the tests pass .xml for XML and .cds for the binary form.
QStringList generateArguments(const QString& chart, const QString& pictures, const QString& out,
                              const QString& vendor = QStringLiteral("Appl"), bool markup = true) {
    QStringList arguments = {"generate", "--chart", chart,   "--pictures", pictures,
                             "--vendor", vendor,    "--out", out};
    if (markup) arguments.append("--markup");
    return arguments;
}

}  // namespace

// Each slot drives the built program through batch() and judges it by exit code, output and files.
// A slot whose name ends in _data fills the table for the slot of the same name, which Qt Test
// then runs once per row.
class BatchTest : public QObject {
    Q_OBJECT

  private slots:
    void convertKeepsEveryRecord();
    void extractGivesThePicturesBack();
    void extractNamesEachPicture();
    void extractWritesOnlyNewFiles();
    void dumpEscapesTexts();
    void wrongArgumentsShowTheUsage_data();
    void wrongArgumentsShowTheUsage();
    void helpExplainsACommand_data();
    void helpExplainsACommand();
    void failsWhenResultsAreLost_data();
    void failsWhenResultsAreLost();
    void dumpStreamsUpToTheDamage();
    void extractSaysWhyItsFolderCannotBeMade();
};

// Goes from XML to binary and back, then compares the two XML files byte for byte, so a lost
// record, a changed field or a different order would show.
void BatchTest::convertKeepsEveryRecord() {
    testing::Workspace workspace;
    batch(generateArguments(example("emoji-chart.csv"), example("pictures"),
                            workspace.path("a.xml")));
    QCOMPARE(batch({"convert", workspace.path("a.xml"), workspace.path("b.cds")}).exitCode, 0);
    QCOMPARE(batch({"convert", workspace.path("b.cds"), workspace.path("c.xml")}).exitCode, 0);
    // Proves that the middle file really is in the binary format. If convert merely copied its
    // input, the comparisons after this would still pass.
    QVERIFY(testing::readFile(workspace.path("b.cds")).startsWith("ZDPK"));
    QCOMPARE(testing::readFile(workspace.path("c.xml")),
             testing::readFile(workspace.path("a.xml")));
    QCOMPARE(batch({"dump", workspace.path("c.xml")}).out,
             batch({"dump", workspace.path("a.xml")}).out);
}

void BatchTest::extractGivesThePicturesBack() {
    testing::Workspace workspace;
    batch(generateArguments(example("emoji-chart.csv"), example("pictures"),
                            workspace.path("a.cds")));
    const Run extracted =
        batch({"extract", workspace.path("a.cds"), workspace.path("out/pictures")});
    QCOMPARE(extracted.exitCode, 0);
    QDir folder(workspace.path("out/pictures"));
    // The number belongs to the example chart and its pictures, so a change to those examples may
    // call for a new count here.
    QCOMPARE(folder.entryList(QDir::Files).size(), 44);
    // Row 1's Appl picture is the first one the markup names.
    QCOMPARE(testing::readFile(folder.filePath("1.png")),
             testing::readFile(example("pictures/image001.png")));
}

// Names are the records' numbers: "_2", "_3", ... for a number met again, "null_<position>" for a
// record without one; a record without a picture writes nothing.
void BatchTest::extractNamesEachPicture() {
    struct Entry {
        const char* number;   // null: the record has none
        const char* picture;  // the name it gets; null: the record has no picture
    };
    // The first three records share number 1 and get 1.png, 1_2.png and 1_3.png. The fourth has no
    // number and is named by its position. The seventh has number 1 but no picture, so it uses up
    // no suffix: the eighth becomes 1_4.png, not 1_5.png.
    const Entry entries[] = {{"1", "1.png"},          {"1", "1_2.png"}, {"1", "1_3.png"},
                             {nullptr, "null_4.png"}, {"-5", "-5.png"}, {"2", "2.png"},
                             {"1", nullptr},          {"1", "1_4.png"}};
    QByteArray records;
    QStringList names;
    for (int position = 1; const Entry& entry : entries) {
        records += "<record";
        // A null number leaves the attribute out altogether, which is a record without a number,
        // not one with an empty number.
        if (entry.number) records += QByteArray(" No=\"") + entry.number + '"';
        if (entry.picture) {
            // Each picture is just the digits of its record's position, so the fifth holds "5",
            // written as NQ==. That tells later which record a file came from, and shows that
            // extract writes the bytes without asking for a real PNG.
            records += " Image=\"" + QByteArray::number(position).toBase64() + '"';
            names.append(QString::fromLatin1(entry.picture));
        }
        records += "/>\n";
        // Counts records without a picture too, since names such as null_4.png go by the place
        // among all records.
        ++position;
    }
    testing::Workspace workspace;
    const QString file = workspace.write("names.xml", emojiPacket(records));
    const Run run = batch({"extract", file, workspace.path("out")});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    const QDir folder(workspace.path("out"));
    QStringList written = folder.entryList(QDir::Files);
    // Both lists are put in the same plain string order, so the comparison depends neither on the
    // folder's sorting nor on the order of the entries.
    written.sort();
    names.sort();
    QCOMPARE(written, names);
    // Walks the entries with the same counting as before, so each file must hold the position of
    // its own record. Right names on swapped pictures would fail here.
    for (int position = 1; const Entry& entry : entries) {
        if (entry.picture) {
            QCOMPARE(testing::readFile(folder.filePath(QString::fromLatin1(entry.picture))),
                     QByteArray::number(position));
        }
        ++position;
    }
}

// A file that is in the folder already stops extract before it changes anything: the pictures
// written before it are taken back.
void BatchTest::extractWritesOnlyNewFiles() {
    testing::Workspace workspace;
    // The two pictures decode to the single bytes "p" and "q", so a 2.png that had been
    // overwritten would no longer read "mine".
    const QString file = workspace.write(
        "two.xml",
        emojiPacket("<record No=\"1\" Image=\"cA==\"/>\n<record No=\"2\" Image=\"cQ==\"/>\n"));
    workspace.write("out/2.png", "mine");
    const Run run = batch({"extract", file, workspace.path("out")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("Cannot create file \"%1\". Something of that name is there "
                                     "already, and only new files are written\n")
                          .arg(workspace.path("out/2.png"))
                          .toUtf8());
    // Record 1 has no clash of its own, yet 1.png must be absent: a failed extract leaves the
    // folder as it found it.
    QCOMPARE(QDir(workspace.path("out")).entryList(QDir::Files), QStringList{"2.png"});
    QCOMPARE(testing::readFile(workspace.path("out/2.png")), QByteArray("mine"));
}

// Every record is one line, and no control character is printed raw.
void BatchTest::dumpEscapesTexts() {
    testing::Workspace workspace;
    // Holds a backslash, an escape sequence, a control character of two UTF-8 bytes, DEL and a
    // byte that is never valid in UTF-8. It travels as base64 because XML can't carry all of these
    // raw. Mind the character after each hex escape: C++ would read a following hex digit as part
    // of it.
    const QByteArray code = "a\\b \x1B[31m \xC2\x9B \x7F \xFF";
    // The tab and line breaks in Name are character references because an XML parser turns raw
    // ones inside an attribute into spaces. Record 2 has an empty Code and no Name, to tell the
    // two cases apart.
    const QString file = workspace.write(
        "x.xml", emojiPacket("<record No=\"1\" Code.base64=\"" + code.toBase64() +
                             "\" Name=\"tab&#9;here&#10;and&#13;there\" Image=\"cG5n\"/>\n"
                             "<record No=\"2\" Code=\"\" Image=\"cG5n\"/>\n"));
    const QByteArray sha = QCryptographicHash::hash("png", QCryptographicHash::Sha256).toHex();
    // In record 2 the empty Code prints as nothing and the missing Name as \N. A backslash in a
    // text is doubled, so a text of those two characters can't be mistaken for a missing one. The
    // 3 is the byte count of "png".
    QCOMPARE(batch({"dump", file}).out,
             "No\tCode\tName\tImageBytes\tImageSHA256\n"
             "1\ta\\\\b \\x1B[31m \\xC2\\x9B \\x7F \\xFF\ttab\\there\\nand\\rthere\t3\t" +
                 sha + "\n2\t\t\\N\t3\t" + sha + "\n");
}

// The files named in these rows need not exist: the command line is to be refused with exit code
// 2, where a run that fails at its work gives 1.
void BatchTest::wrongArgumentsShowTheUsage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("says");  // the message's words, where they matter
    QTest::newRow("nothing") << QStringList() << QByteArray();
    QTest::newRow("unknown command") << QStringList{"make"} << QByteArray();
    // Every option is present, so the vendor is the one thing left to refuse.
    QTest::newRow("unknown vendor")
        << QStringList{"generate", "--chart", "c",     "--pictures", "p",
                       "--vendor", "Nokia",   "--out", "o"}
        << QByteArray();
    QTest::newRow("missing option") << QStringList{"generate", "--chart", "c"} << QByteArray();
    QTest::newRow("too many") << QStringList{"dump", "a", "b"}
                              << QByteArray("\"b\" is one argument too many: 1 expected");
    // With several arguments over, the message counts them and names the first: of x, y and z, one
    // is expected, so two are too many, starting at y.
    QTest::newRow("two too many") << QStringList{"dump", "x", "y", "z"}
                                  << QByteArray("2 arguments too many, from \"y\" on: 1 expected");
    QTest::newRow("too few") << QStringList{"convert", "a.cds"}
                             << QByteArray("2 arguments expected, 1 given");
    QTest::newRow("an empty picture folder")
        << QStringList{"check", "--chart", "c", "--pictures", ""} << QByteArray();
    // The second --chart has another value, so letting either one win would silently ignore what
    // the user typed.
    QTest::newRow("an option twice")
        << QStringList{"check", "--chart", "c", "--pictures", "p", "--chart", "d"} << QByteArray();
    QTest::newRow("convert to standard output")
        << QStringList{"convert", "a.xml", "-"} << QByteArray();
    QTest::newRow("extract to standard output")
        << QStringList{"extract", "a.xml", "-"} << QByteArray();
}

void BatchTest::wrongArgumentsShowTheUsage() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, says);
    const Run run = batch(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.contains("Usage: zephrane-batch"));
    // An empty `says` is contained in any text, so rows without words of their own pass this check
    // and rest on the others.
    QVERIFY2(run.err.contains(says), run.err.constData());
    // The message stays in sight: a line of usage and where the options are, not all of them.
    QVERIFY2(!run.err.contains("Options:"), run.err.constData());
    // Usage shown for a mistake goes to standard error, so a script that reads the output never
    // takes it for results.
    QCOMPARE(run.out, QByteArray());
    // Help that was asked for is a success, unlike the same mistake-driven usage above.
    QCOMPARE(batch({"--help"}).exitCode, 0);
    QVERIFY(batch({"--version"}).out.startsWith("zephrane-batch "));
}

void BatchTest::helpExplainsACommand_data() {
    QTest::addColumn<QString>("command");
    // A new command has to be added to this list by hand to be covered. The name serves both as
    // the row's title and as its value.
    for (const char* command : {"generate", "check", "dump", "convert", "extract", "sheet", "help"})
        QTest::newRow(command) << command;
    QTest::newRow("no such command") << "nosuch";
}

// "help COMMAND" is "COMMAND --help"; a command that does not exist is wrong arguments.
void BatchTest::helpExplainsACommand() {
    QFETCH(QString, command);
    const Run help = batch({"help", command});
    // The value must match the last row of the data function. The early return keeps this row from
    // the checks for commands that exist.
    if (command == u"nosuch") {
        QCOMPARE(help.exitCode, 2);
        QCOMPARE(help.out, QByteArray());
        QVERIFY(help.err.startsWith("zephrane-batch: no such command nosuch\n"));
        return;
    }
    QCOMPARE(help.exitCode, 0);
    QCOMPARE(help.err, QByteArray());
    QVERIFY(help.out.startsWith("Usage: zephrane-batch " + command.toUtf8() + " [options]"));
    QCOMPARE(help.out, batch({command, "--help"}).out);
}

void BatchTest::failsWhenResultsAreLost_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<testing::RunLimits::Out>("out");
    QTest::addColumn<QString>("reason");
    // This file need not exist. The rows are made before the test has a workspace, so
    // failsWhenResultsAreLost spots the .csv.xml ending and puts in the path of a packet it has
    // just generated.
    const QStringList dump = {"dump", example("emoji-chart.csv") + ".xml"};
    using Out = testing::RunLimits::Out;
    // The reasons are the system's own texts for a write to a full device and to a closed
    // descriptor.
    QTest::newRow("dump onto a full disk") << dump << Out::Full << "No space left on device";
    QTest::newRow("dump, its output closed") << dump << Out::Closed << "Bad file descriptor";
    QTest::newRow("check onto a full disk")
        << QStringList{"check",      "--chart",           example("emoji-chart.csv"),
                       "--pictures", example("pictures"), "--markup"}
        << Out::Full << "No space left on device";
    // So short a text can sit in a buffer until the program ends, so a failure at the last flush
    // has to count as well.
    QTest::newRow("help onto a full disk")
        << QStringList{"--help"} << Out::Full << "No space left on device";
    QTest::newRow("the version, its output closed")
        << QStringList{"--version"} << Out::Closed << "Bad file descriptor";
}

// A result that was lost never passes for one that was given.
void BatchTest::failsWhenResultsAreLost() {
    QFETCH(QStringList, arguments);
    QFETCH(testing::RunLimits::Out, out);
    QFETCH(QString, reason);
    testing::Workspace workspace;
    // Changes the fetched list in place, and only for the dump rows. The other rows run with their
    // arguments as given.
    for (QString& argument : arguments) {
        if (argument.endsWith(u".csv.xml")) {
            argument = workspace.path("emojis.xml");
            batch(generateArguments(example("emoji-chart.csv"), example("pictures"), argument));
        }
    }
    testing::RunLimits limits;
    limits.out = out;
    const Run run = batch(arguments, limits);
    QCOMPARE(run.exitCode, 1);
    // Only the end is compared, which leaves room for other messages before the failure.
    QVERIFY2(run.err.endsWith("Cannot write the standard output. " + reason.toUtf8() + '\n'),
             run.err.constData());
}

// Lines go out as the records come: those before the damage, then the failure.
void BatchTest::dumpStreamsUpToTheDamage() {
    testing::Workspace workspace;
    const QString whole = workspace.path("emojis.cds");
    batch(generateArguments(example("emoji-chart.csv"), example("pictures"), whole));
    const QByteArray bytes = testing::readFile(whole);
    // Half the file keeps its start and some whole records but breaks off before the last, so dump
    // has lines to give before it meets the damage.
    const QString cut = workspace.write("cut.cds", bytes.first(bytes.size() / 2));
    const Run run = batch({"dump", cut});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("Damaged data-packet file"), run.err.constData());
    const QByteArray all = batch({"dump", whole}).out;
    // More than two lines means the captions and at least two records came out. Together with the
    // next two checks, the output must be a true beginning of the full dump, but shorter than it.
    QVERIFY(run.out.count('\n') > 2);
    QVERIFY(run.out.count('\n') < all.count('\n'));
    QVERIFY(all.startsWith(run.out));
    // A file that is no data-packet file from its start gives no lines, not even the captions.
    const Run none = batch({"dump", workspace.write("notes.txt", "hello\n")});
    QCOMPARE(none.exitCode, 1);
    QCOMPARE(none.out, QByteArray());
}

void BatchTest::extractSaysWhyItsFolderCannotBeMade() {
    testing::Workspace workspace;
    const QString packet = workspace.path("emojis.xml");
    batch(generateArguments(example("emoji-chart.csv"), example("pictures"), packet));
    // The folder's parent is the packet file itself, so no folder can be made there. Unlike a
    // folder without write permission, this also fails when the tests run as root.
    const Run run = batch({"extract", packet, workspace.path("emojis.xml/pictures")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QString::fromUtf8(run.err), "Cannot create folder \"" +
                                             workspace.path("emojis.xml/pictures") +
                                             "\". Not a directory\n");
}

// No test needs a window, so this main runs without a display. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(BatchTest)
#include "tst_batch.moc"
