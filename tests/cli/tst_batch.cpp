// zephrane-batch, run as a user runs it: results, exit codes and messages.

#include "batch_runner.h"
#include "fixtures.h"
#include "png_fixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTest>

using namespace zephrane;

namespace {

using testing::batch;
using testing::Run;

QString example(const QString& relative) {
    return testing::sourcePath("examples/" + relative);
}

// An XML data-packet file of the emoji fields with these records.
QByteArray emojiPacket(const QByteArray& records) {
    return "<datapacket format=\"zephrane\" version=\"1\">\n<fields>\n"
           "<field name=\"No\" kind=\"Integer\"/>\n"
           "<field name=\"Code\" kind=\"String\" width=\"128\"/>\n"
           "<field name=\"Name\" kind=\"String\" width=\"160\"/>\n"
           "<field name=\"Image\" kind=\"Graphic\"/>\n</fields>\n<records>\n" +
           records + "</records>\n</datapacket>\n";
}

QStringList generateArguments(const QString& chart, const QString& pictures, const QString& out,
                              const QString& vendor = QStringLiteral("Appl"), bool markup = true) {
    QStringList arguments = {"generate", "--chart", chart,   "--pictures", pictures,
                             "--vendor", vendor,    "--out", out};
    if (markup) arguments.append("--markup");
    return arguments;
}

}  // namespace

class BatchTest : public QObject {
    Q_OBJECT

  private slots:
    void generatesTheExampleInBothForms_data();
    void generatesTheExampleInBothForms();
    void convertKeepsEveryRecord();
    void extractGivesThePicturesBack();
    void extractNamesEachPicture();
    void extractWritesOnlyNewFiles();
    void dumpEscapesTexts();
    void generateWarnsOfCutValues();
    void checkListsEachProblem_data();
    void checkListsEachProblem();
    void checkPassesTheExample();
    void failuresSayWhatTheWindowSays_data();
    void failuresSayWhatTheWindowSays();
    void wrongArgumentsShowTheUsage_data();
    void wrongArgumentsShowTheUsage();
    void helpExplainsACommand_data();
    void helpExplainsACommand();
};

void BatchTest::generatesTheExampleInBothForms_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("xml") << "example.xml";
    QTest::newRow("binary") << "example.cds";
}

void BatchTest::generatesTheExampleInBothForms() {
    QFETCH(QString, name);
    testing::Workspace workspace;
    const QString out = workspace.path(name);
    const Run generated =
        batch(generateArguments(example("emoji-chart.csv"), example("pictures"), out, "appl;"));
    QCOMPARE(generated.err, QByteArray());
    QCOMPARE(generated.exitCode, 0);
    QCOMPARE(generated.out, QByteArray());
    const Run dumped = batch({"dump", out});
    QCOMPARE(dumped.exitCode, 0);
    QCOMPARE(dumped.out, testing::readFile(testing::sourcePath("tests/cli/example-appl.dump")));
}

void BatchTest::convertKeepsEveryRecord() {
    testing::Workspace workspace;
    batch(generateArguments(example("emoji-chart.csv"), example("pictures"),
                            workspace.path("a.xml")));
    QCOMPARE(batch({"convert", workspace.path("a.xml"), workspace.path("b.cds")}).exitCode, 0);
    QCOMPARE(batch({"convert", workspace.path("b.cds"), workspace.path("c.xml")}).exitCode, 0);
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
    const Entry entries[] = {{"1", "1.png"},          {"1", "1_2.png"}, {"1", "1_3.png"},
                             {nullptr, "null_4.png"}, {"-5", "-5.png"}, {"2", "2.png"},
                             {"1", nullptr},          {"1", "1_4.png"}};
    QByteArray records;
    QStringList names;
    for (int position = 1; const Entry& entry : entries) {
        records += "<record";
        if (entry.number) records += QByteArray(" No=\"") + entry.number + '"';
        if (entry.picture) {
            records += " Image=\"" + QByteArray::number(position).toBase64() + '"';
            names.append(QString::fromLatin1(entry.picture));
        }
        records += "/>\n";
        ++position;
    }
    testing::Workspace workspace;
    const QString file = workspace.write("names.xml", emojiPacket(records));
    const Run run = batch({"extract", file, workspace.path("out")});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    const QDir folder(workspace.path("out"));
    QStringList written = folder.entryList(QDir::Files);
    written.sort();
    names.sort();
    QCOMPARE(written, names);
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
    QCOMPARE(QDir(workspace.path("out")).entryList(QDir::Files), QStringList{"2.png"});
    QCOMPARE(testing::readFile(workspace.path("out/2.png")), QByteArray("mine"));
}

// Every record is one line, and no control character is printed raw.
void BatchTest::dumpEscapesTexts() {
    testing::Workspace workspace;
    const QByteArray code = "a\\b \x1B[31m \xC2\x9B \x7F \xFF";
    const QString file = workspace.write(
        "x.xml", emojiPacket("<record No=\"1\" Code.base64=\"" + code.toBase64() +
                             "\" Name=\"tab&#9;here&#10;and&#13;there\" Image=\"cG5n\"/>\n"
                             "<record No=\"2\" Code=\"\" Image=\"cG5n\"/>\n"));
    const QByteArray sha = QCryptographicHash::hash("png", QCryptographicHash::Sha256).toHex();
    QCOMPARE(batch({"dump", file}).out,
             "No\tCode\tName\tImageBytes\tImageSHA256\n"
             "1\ta\\\\b \\x1B[31m \\xC2\\x9B \\x7F \\xFF\ttab\\there\\nand\\rthere\t3\t" +
                 sha + "\n2\t\t\\N\t3\t" + sha + "\n");
}

void BatchTest::generateWarnsOfCutValues() {
    testing::Workspace workspace;
    workspace.write("pics/p.png", "png");
    workspace.write("chart.csv", "h\n1;" + QByteArray(130, 'c') + ";p.png;;;;;;;n\nfooter\n");
    const Run run = batch(generateArguments(workspace.path("chart.csv"), workspace.path("pics"),
                                            workspace.path("x.cds"), "Appl", false));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray("zephrane-batch: warning: Row 1: Code cut to 128 bytes\n"));
}

void BatchTest::checkListsEachProblem_data() {
    QTest::addColumn<QByteArray>("rows");  // the chart's emoji lines
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QByteArray>("problems");
    const QByteArray header = "Row\tVendor\tPicture\tProblem\n";
    QTest::newRow("nothing wrong")
        << QByteArray("1;c;a.png;-;;;;;;n\n") << QStringList{"--vendor", "Appl"} << header;
    QTest::newRow("a missing file, once per vendor that names it")
        << QByteArray("1;c;gone.png;\xE2\x80\x94;gone.png;-;-;-;-;n\n") << QStringList()
        << header + "1\tAppl\tgone.png\tmissing file\n1\tFB\tgone.png\tmissing file\n";
    QTest::newRow("only the vendor asked for")
        << QByteArray("1;c;gone.png;a.png;;;;;;n\n") << QStringList{"--vendor", "goog"} << header;
    QTest::newRow("not a picture")
        << QByteArray("1;c;text.png;-;-;-;-;-;-;n\n") << QStringList()
        << header +
               "1\tAppl\ttext.png\tnot a picture: The file being read is not a valid "
               "\"Portable Network Graphics\" image because it contains an invalid header. "
               "This file may be corrupted, try obtaining it again\n";
    QTest::newRow("outside the folder")
        << QByteArray("1;c;../secret.png;-;-;-;-;-;-;n\n") << QStringList()
        << header + "1\tAppl\t../secret.png\tleads outside the picture folder\n";
    QTest::newRow("an empty cell names no picture")
        << QByteArray("1;c;;-;-;-;-;-;-;n\n") << QStringList()
        << header + "1\tAppl\t\tno picture named\n";
    QTest::newRow("a code too long for its field")
        << "2;" + QByteArray(129, 'c') + ";a.png;-;-;-;-;-;-;n\n"
        << QStringList() << header + "1\t\t\tCode longer than 128 bytes\n";
}

void BatchTest::checkListsEachProblem() {
    QFETCH(QByteArray, rows);
    QFETCH(QStringList, extra);
    QFETCH(QByteArray, problems);
    testing::Workspace workspace;
    workspace.write("pics/a.png", testing::rgbaPng());
    workspace.write("pics/text.png", "not a picture");
    workspace.write("secret.png", testing::rgbaPng());
    workspace.write("chart.csv", "h\n" + rows + "footer\n");
    const Run run = batch(QStringList{"check", "--chart", workspace.path("chart.csv"), "--pictures",
                                      workspace.path("pics")} +
                          extra);
    QCOMPARE(run.out, problems);
    QCOMPARE(run.exitCode, problems == "Row\tVendor\tPicture\tProblem\n" ? 0 : 1);
}

// The example is whole; the summary counts each vendor's rows.
void BatchTest::checkPassesTheExample() {
    const Run run = batch({"check", "--chart", example("emoji-chart.csv"), "--pictures",
                           example("pictures"), "--markup"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("Row\tVendor\tPicture\tProblem\n"));
    const QList<QByteArray> summary = run.err.trimmed().split('\n');
    QCOMPARE(summary.size(), 7);
    QCOMPARE(summary[2], QByteArray("FB: 39 rows with a picture, 5 without, 0 problems"));
}

void BatchTest::failuresSayWhatTheWindowSays_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing chart")
        << generateArguments("/nonexistent/chart.csv", example("pictures"), "@OUT@")
        << "Cannot open file \"/nonexistent/chart.csv\". No such file or directory";
    QTest::newRow("missing picture")
        << generateArguments(example("emoji-chart.csv"), "/nonexistent", "@OUT@")
        << "Cannot open file \"/nonexistent/image001.png\". No such file or directory";
    QTest::newRow("picture outside the folder")
        << generateArguments("@WS@/escape.csv", example("pictures"), "@OUT@")
        << "The picture name \"../pictures/image001.png\" leads outside the picture folder";
    QTest::newRow("damaged file") << QStringList{"convert", "@WS@/damaged.xml", "@OUT@"}
                                  << "Damaged data-packet file \"@WS@/damaged.xml\": Start-end "
                                     "tags mismatch (line 1, column 101)";
}

void BatchTest::failuresSayWhatTheWindowSays() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    testing::Workspace workspace;
    workspace.write("escape.csv", "h\n1;c;../pictures/image001.png;;;;;;;n\nfooter\n");
    workspace.write("damaged.xml",
                    "<datapacket format=\"zephrane\" version=\"1\"><fields><field "
                    "name=\"No\" kind=\"Integer\"/></fields><records>");
    const QString out = workspace.write("out.xml", "kept");
    for (QString& argument : arguments)
        argument.replace("@OUT@", out).replace("@WS@", workspace.root());
    const Run run = batch(arguments);
    QCOMPARE(run.exitCode, 1);
    // The message ends standard error; a generation that stopped names its row before it.
    QCOMPARE(QString::fromUtf8(run.err).trimmed().split(u'\n').last(),
             message.replace("@WS@", workspace.root()));
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(testing::readFile(out), QByteArray("kept"));
}

void BatchTest::wrongArgumentsShowTheUsage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("unknown command") << QStringList{"make"};
    QTest::newRow("unknown vendor") << QStringList{
        "generate", "--chart", "c", "--pictures", "p", "--vendor", "Nokia", "--out", "o"};
    QTest::newRow("missing option") << QStringList{"generate", "--chart", "c"};
    QTest::newRow("too many") << QStringList{"dump", "a", "b"};
    QTest::newRow("an empty picture folder")
        << QStringList{"check", "--chart", "c", "--pictures", ""};
}

void BatchTest::wrongArgumentsShowTheUsage() {
    QFETCH(QStringList, arguments);
    const Run run = batch(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.contains("Usage: zephrane-batch"));
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(batch({"--help"}).exitCode, 0);
    QVERIFY(batch({"--version"}).out.startsWith("zephrane-batch "));
}

void BatchTest::helpExplainsACommand_data() {
    QTest::addColumn<QString>("command");
    for (const char* command : {"generate", "check", "dump", "convert", "extract"})
        QTest::newRow(command) << command;
    QTest::newRow("no such command") << "nosuch";
}

// "help COMMAND" is "COMMAND --help"; a command that does not exist is wrong arguments.
void BatchTest::helpExplainsACommand() {
    QFETCH(QString, command);
    const Run help = batch({"help", command});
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

QTEST_GUILESS_MAIN(BatchTest)
#include "tst_batch.moc"
