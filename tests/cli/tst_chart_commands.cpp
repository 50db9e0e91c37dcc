// zephrane-batch's generate and check, run as a user runs them: every vendor in one run, all or
// nothing, problems in row order as check lists them, and what the run says it did.

#include "batch_runner.h"
#include "fixtures.h"
#include "png_fixtures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QTest>

using namespace zephrane;

namespace {

using testing::batch;
using testing::Run;

// The captions line of check's listing. When nothing is wrong it is the whole of check's standard
// output, and generate prints the same line on standard error above the problems that stop it.
const QByteArray header = "Row\tVendor\tPicture\tProblem\n";

QString example(const QString& relative) {
    return testing::sourcePath("examples/" + relative);
}

// The vendor text goes to --vendor as it stands, so it may be one name, a list such as "sams,FB",
// or "all". With more than one vendor the out path has to hold {vendor}, or the run is refused.
QStringList generateExample(const QString& vendor, const QString& out) {
    return {"generate",
            "--chart",
            example("emoji-chart.csv"),
            "--pictures",
            example("pictures"),
            "--markup",
            "--vendor",
            vendor,
            "--out",
            out};
}

// A chart of the given emoji lines in a workspace, its pictures in "pics": a.png and b.png sound,
// text.png text, cut.png a truncated PNG, face.bmp a BMP.
struct Chart {
    testing::Workspace workspace;
    // The rows must end in a line break. The footer is appended directly, and the last line of a
    // chart is never a row, so an unfinished last row would run into the footer and be dropped
    // with it.
    explicit Chart(const QByteArray& rows) {
        const QByteArray png = testing::rgbaPng(16, 16);
        workspace.write("pics/a.png", png);
        workspace.write("pics/b.png", testing::palettePng().png);
        workspace.write("pics/text.png", "not a picture");
        // A PNG ends in a 12-byte IEND chunk, so cutting 20 bytes removes that chunk and the last
        // 8 bytes of the one before it. The signature stays whole, so the file is recognised as a
        // PNG and fails only when reading reaches the cut.
        workspace.write("pics/cut.png", png.left(png.size() - 20));
        QByteArray bmp;
        QBuffer buffer(&bmp);
        // QImage::save writes to the device it is given, so the buffer has to be open for writing
        // first. The bytes land in bmp through the pointer the buffer holds.
        buffer.open(QIODevice::WriteOnly);
        QImage(5, 4, QImage::Format_RGB32).save(&buffer, "BMP");
        workspace.write("pics/face.bmp", bmp);
        workspace.write("chart.csv", "h\n" + rows + "footer\n");
    }
    // The command comes first and the extra options last, so a test can add --vendor, --out or
    // flags after the chart and picture folder that generate and check both need.
    QStringList arguments(const QString& command, const QStringList& more = {}) const {
        return QStringList{command, "--chart", workspace.path("chart.csv"), "--pictures",
                           workspace.path("pics")} +
               more;
    }
};

}  // namespace

// Qt Test runs the private slots as tests. For a slot with a partner ending in _data, it calls the
// partner first and then runs the test once for each row the partner adds. The class has no
// fields, so no test depends on what another left behind.
class ChartCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void generatesTheExampleInBothForms_data();
    void generatesTheExampleInBothForms();
    void generatesEveryVendorInOneRun();
    void writesNothingWhenAnyPictureCannotBeEmbedded();
    void saysWhatItDid_data();
    void saysWhatItDid();
    void checkListsProblemsInRowOrder_data();
    void checkListsProblemsInRowOrder();
    void checkPassesTheExample();
    void refusesChartsWithoutRows_data();
    void refusesChartsWithoutRows();
    void refusesWrongVendorArguments_data();
    void refusesWrongVendorArguments();
    void failuresSayWhatTheWindowSays_data();
    void failuresSayWhatTheWindowSays();
    void marksUpEachVendorsFolderByCode();
    void refusesOutputsThatAreOneFile_data();
    void refusesOutputsThatAreOneFile();
    void saysOnceThatThePictureFolderIsMissing();
    void refusesAnOutputWithoutItsFolderFirst_data();
    void refusesAnOutputWithoutItsFolderFirst();
    void toldWhatMarkupByCodePassedOver();
};

void ChartCommandsTest::generatesTheExampleInBothForms_data() {
    // The column name and type have to match the QFETCH in the test. A difference is noticed only
    // when the test runs, not when it is compiled.
    QTest::addColumn<QString>("name");
    QTest::newRow("xml") << "example.xml";
    QTest::newRow("binary") << "example.cds";
}

// Both forms are dumped and compared with the same expected file, so the test also shows that the
// XML and the binary output hold the same records.
void ChartCommandsTest::generatesTheExampleInBothForms() {
    QFETCH(QString, name);
    testing::Workspace workspace;
    const QString out = workspace.path(name);
    const Run generated = batch(generateExample("appl;", out));
    // Standard error is compared before the exit code because QCOMPARE leaves the test at the
    // first mismatch. A failing run then shows its own message instead of just a number.
    QCOMPARE(generated.err, QByteArray("Appl: 44 records, no rows without a picture\n"));
    QCOMPARE(generated.exitCode, 0);
    QCOMPARE(generated.out, QByteArray());
    const Run dumped = batch({"dump", out});
    QCOMPARE(dumped.exitCode, 0);
    QCOMPARE(dumped.out, testing::readFile(testing::sourcePath("tests/cli/example-appl.dump")));
}

// All seven files from one run, each the file that a run for that vendor alone writes.
void ChartCommandsTest::generatesEveryVendorInOneRun() {
    testing::Workspace workspace;
    // generate refuses an output whose folder is not there, so both folders are made before the
    // runs.
    QDir(workspace.root()).mkpath("all");
    QDir(workspace.root()).mkpath("two");
    const Run all = batch(generateExample("all", workspace.path("all/{vendor}.xml")));
    QCOMPARE(all.exitCode, 0);
    // Without trimmed the final line break would give an eighth, empty item, and the count of
    // seven below would fail.
    const QList<QByteArray> summaries = all.err.trimmed().split('\n');
    QCOMPARE(summaries.size(), 7);
    // Summaries come in vendor order, Appl, Goog, FB and so on, so index 2 is FB. Neighbouring
    // rows are joined into a range: 11, 38 and 41-43 are the 5 rows, and with the 39 records they
    // make the example's 44 rows.
    QCOMPARE(summaries[2], QByteArray("FB: 39 records, 5 rows without a picture: 11, 38, 41-43"));
    // entryList sorts by name, so this list is alphabetical and not in vendor order.
    QCOMPARE(QDir(workspace.path("all")).entryList(QDir::Files),
             (QStringList{"Appl.xml", "FB.xml", "Goog.xml", "Joy.xml", "Sams.xml", "Twtr.xml",
                          "Wind.xml"}));
    QCOMPARE(batch(generateExample("FB", workspace.path("fb.xml"))).exitCode, 0);
    QCOMPARE(testing::readFile(workspace.path("all/FB.xml")),
             testing::readFile(workspace.path("fb.xml")));
    // A list of vendors writes those.
    QCOMPARE(batch(generateExample("sams,FB", workspace.path("two/{vendor}.cds"))).exitCode, 0);
    // The file name takes the vendor's own spelling and not the one typed: "sams" on the command
    // line gives Sams.cds.
    QCOMPARE(QDir(workspace.path("two")).entryList(QDir::Files),
             (QStringList{"FB.cds", "Sams.cds"}));
}

// One picture that cannot be embedded, for any vendor asked for: every problem listed as check
// lists it, no file written, none replaced.
void ChartCommandsTest::writesNothingWhenAnyPictureCannotBeEmbedded() {
    // After the number and the code, the cells belong to Appl, Goog, FB, Wind, Twtr, Joy and Sams
    // in that order. Row 1 is sound for both vendors asked for, row 2 fails for Appl and row 3 for
    // Goog. The empty cells belong to vendors not asked for and so are not listed.
    Chart chart("1;c;a.png;b.png;;;;;;n\n2;c;cut.png;a.png;;;;;;n\n3;c;a.png;gone.png;;;;;;n\n");
    // An earlier output for one of the two vendors. It lets the test tell a replaced file from an
    // untouched one, and it also creates the out folder that generate needs.
    chart.workspace.write("out/Appl.cds", "kept");
    const Run run = batch(chart.arguments(
        "generate", {"--vendor", "Appl,Goog", "--out", chart.workspace.path("out/{vendor}.cds")}));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    // generate puts the listing on standard error and leaves standard output empty, whereas check
    // puts the same lines on standard output.
    QCOMPARE(run.err, header +
                          "2\tAppl\tcut.png\tnot a picture: Read Error: file truncated\n"
                          "3\tGoog\tgone.png\tmissing file\n"
                          "Nothing was written: the pictures listed above cannot be embedded\n");
    // Goog.cds must not appear, even though Goog has sound pictures in rows 1 and 2.
    QCOMPARE(QDir(chart.workspace.path("out")).entryList(QDir::Files), QStringList{"Appl.cds"});
    QCOMPARE(testing::readFile(chart.workspace.path("out/Appl.cds")), QByteArray("kept"));
}

void ChartCommandsTest::saysWhatItDid_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("said");
    // The first row's code is 130 bytes, 2 over the limit. generate cuts such a code, warns and
    // still succeeds, while check lists it as a problem.
    const QByteArray cut = "zephrane-batch: warning: Row 1: Code cut to 128 bytes\n";
    // By default the summary names ten rows and counts the rest: of 12 rows without a picture, 2
    // to 20 are printed and 22 and 24 become "2 more rows". No two of them are neighbours, so none
    // are joined into a range. The escaped bytes are an ellipsis in UTF-8.
    QTest::newRow("the rows shortened")
        << QStringList()
        << cut +
               "Appl: 12 records, 12 rows without a picture: 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, "
               "\xE2\x80\xA6 and 2 more rows\n";
    QTest::newRow("verbose") << QStringList{"--verbose"}
                             << cut +
                                    "Appl: 12 records, 12 rows without a picture: 2, 4, 6, 8, 10, "
                                    "12, 14, 16, 18, 20, 22, 24\n";
    // --quiet drops the warning as well as the summary, so nothing at all is expected on standard
    // error. The exit code is still 0.
    QTest::newRow("quiet") << QStringList{"--quiet"} << QByteArray();
}

// A summary line per vendor, on standard error whether or not it is a terminal.
void ChartCommandsTest::saysWhatItDid() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, said);
    // Row 1 has a code too long for its field; rows 2 to 24 alternate without and with a picture.
    QByteArray rows = "1;" + QByteArray(130, 'c') + ";a.png;;;;;;;n\n";
    // The 12 even rows have "-" and the 11 odd ones a picture, which with row 1 makes the 12
    // records expected. The number cells say only 2 or 3, yet the summary says 2 to 24: rows are
    // numbered by their place in the chart, not by that cell.
    for (int row = 2; row <= 24; ++row)
        rows += row % 2 == 0 ? "2;c;-;;;;;;;n\n" : "3;c;a.png;;;;;;;n\n";
    Chart chart(rows);
    const Run run = batch(chart.arguments(
        "generate",
        QStringList{"--vendor", "Appl", "--out", chart.workspace.path("x.cds")} + options));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, said);
}

void ChartCommandsTest::checkListsProblemsInRowOrder_data() {
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QByteArray>("problems");
    // A "-" says that the vendor has no picture for the row, which is no problem. The BMP passes
    // too, so a sound picture need not be a PNG.
    QTest::newRow("nothing wrong, a BMP among the pictures")
        << QByteArray("1;c;a.png;face.bmp;-;-;-;-;-;n\n") << QStringList() << header;
    // An em dash, the escaped bytes in Goog's cell of row 1, counts as no picture just as "-"
    // does. Row 1 therefore lists Appl and FB only. The reason after "not a picture:" differs
    // between a file with the wrong header and one that breaks off.
    QTest::newRow("rows in order, vendors in order within a row")
        << QByteArray(
               "1;c;gone.png;\xE2\x80\x94;gone.png;-;-;-;-;n\n"
               "2;c;a.png;text.png;-;-;-;-;-;n\n"
               "3;c;cut.png;-;-;-;-;-;gone.png;n\n")
        << QStringList()
        << header +
               "1\tAppl\tgone.png\tmissing file\n1\tFB\tgone.png\tmissing file\n"
               "2\tGoog\ttext.png\tnot a picture: The file being read is not a valid \"Portable "
               "Network Graphics\" image because it contains an invalid header. This file may be "
               "corrupted, try obtaining it again\n"
               "3\tAppl\tcut.png\tnot a picture: Read Error: file truncated\n"
               "3\tSams\tgone.png\tmissing file\n";
    // Appl's picture is missing as well, but Appl is not asked for, so only FB's line is expected.
    // The vendor names are accepted in any mix of capitals.
    QTest::newRow("only the vendors asked for")
        << QByteArray("1;c;gone.png;a.png;gone.png;;;;;n\n") << QStringList{"--vendor", "goog,Fb"}
        << header + "1\tFB\tgone.png\tmissing file\n";
    QTest::newRow("outside the folder")
        << QByteArray("1;c;../secret.png;-;-;-;-;-;-;n\n") << QStringList()
        << header + "1\tAppl\t../secret.png\tleads outside the picture folder\n";
    // Unlike "-", an empty cell is a problem when --markup is not given. The Picture column is
    // then empty, hence the two tabs in a row.
    QTest::newRow("an empty cell names no picture")
        << QByteArray("1;c;;-;-;-;-;-;-;n\n") << QStringList()
        << header + "1\tAppl\t\tno picture name\n";
    // The code belongs to the row and not to a vendor, so its line leaves Vendor and Picture
    // empty. 129 bytes is the shortest code that is too long. The row is reported as 1, its place
    // in the chart, although its number cell says 2.
    QTest::newRow("a code too long for its field, before the row's pictures")
        << "2;" + QByteArray(129, 'c') + ";gone.png;-;-;-;-;-;-;n\n"
        << QStringList()
        << header + "1\t\t\tCode longer than 128 bytes\n1\tAppl\tgone.png\tmissing file\n";
}

void ChartCommandsTest::checkListsProblemsInRowOrder() {
    QFETCH(QByteArray, rows);
    QFETCH(QStringList, extra);
    QFETCH(QByteArray, problems);
    Chart chart(rows);
    // Written beside the pics folder, so "../secret.png" leads to a picture that exists. The row
    // about leaving the folder is then refused for where the file lies, not because it is missing.
    chart.workspace.write("secret.png", testing::rgbaPng());
    const Run run = batch(chart.arguments("check", extra));
    QCOMPARE(run.out, problems);
    // A listing of the captions alone means no problem was found and so success; one problem line
    // is enough for exit code 1.
    QCOMPARE(run.exitCode, problems == header ? 0 : 1);
}

// The example is whole; the summary counts each vendor's rows.
void ChartCommandsTest::checkPassesTheExample() {
    const Run run = batch({"check", "--chart", example("emoji-chart.csv"), "--pictures",
                           example("pictures"), "--markup"});
    QCOMPARE(run.exitCode, 0);
    // With --markup the example gives no problem line. The counts go to standard error, which
    // keeps standard output to the listing alone.
    QCOMPARE(run.out, header);
    const QList<QByteArray> summary = run.err.trimmed().split('\n');
    QCOMPARE(summary.size(), 7);
    QCOMPARE(summary[2], QByteArray("FB: 39 rows with a picture, 5 without, 0 problems"));
}

void ChartCommandsTest::refusesChartsWithoutRows_data() {
    QTest::addColumn<QByteArray>("chart");
    QTest::newRow("empty") << QByteArray();
    // The first line is taken as captions and the last as the footer, so these two lines leave
    // nothing between them.
    QTest::newRow("captions and a footer") << QByteArray("h\nfooter\n");
    // Three units of four bytes, lowest byte first: the byte order mark, "h" and a line break, 12
    // bytes in all. The length is passed because the text holds zero bytes, and without it
    // QByteArray would stop at the first one.
    QTest::newRow("UTF-32 without a row")
        << QByteArray("\xFF\xFE\x00\x00h\x00\x00\x00\n\x00\x00\x00", 12);
}

// A chart that gives no rows is no success, in generate as in check.
void ChartCommandsTest::refusesChartsWithoutRows() {
    QFETCH(QByteArray, chart);
    testing::Workspace workspace;
    const QString path = workspace.write("chart.csv", chart);
    const QString message =
        QStringLiteral(
            "The chart \"%1\" has no rows: its first line is the captions and its last "
            "line is never a row\n")
            .arg(path);
    // The pics folder is never created. The expected message is still the one about rows, and it
    // has to be the whole of standard error.
    const QStringList source = {"--chart",  path,  "--pictures", workspace.path("pics"),
                                "--vendor", "Appl"};
    for (const QStringList& arguments :
         {QStringList{"check"} + source,
          QStringList{"generate"} + source + QStringList{"--out", workspace.path("x.cds")}}) {
        const Run run = batch(arguments);
        QCOMPARE(QString::fromUtf8(run.err), message);
        QCOMPARE(run.exitCode, 1);
    }
    // Only the generate run names this output. A chart refused for having no rows must not leave
    // an empty file behind.
    QVERIFY(!QFile::exists(workspace.path("x.cds")));
}

void ChartCommandsTest::refusesWrongVendorArguments_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    QTest::newRow("several vendors, one file")
        << QStringList{"--vendor", "all", "--out", "x.cds"}
        << "--out must hold {vendor} when there is more than one vendor";
    QTest::newRow("an unknown vendor in a list")
        << QStringList{"--vendor", "Appl,Nokia", "--out", "{vendor}.cds"}
        << "unknown vendor Nokia: a vendor is one of Appl, Goog, FB, Wind, Twtr, Joy, Sams, or all";
    QTest::newRow("quiet and verbose")
        << QStringList{"--vendor", "Appl", "--out", "x.cds", "--quiet", "--verbose"}
        << "--quiet and --verbose exclude each other";
    QTest::newRow("all among others") << QStringList{"--vendor", "all,Goog", "--out", "{vendor}"}
                                      << "\"all\" stands alone in \"all,Goog\"";
    // The trailing comma makes a list of two names, "Goog" and an empty one. The empty one is
    // refused, not skipped.
    QTest::newRow("an empty name") << QStringList{"--vendor", "Goog,", "--out", "{vendor}"}
                                   << "a vendor name is empty in \"Goog,\"";
    QTest::newRow("an option twice")
        << QStringList{"--vendor", "Goog", "--out", "x.cds", "--vendor", "Appl"}
        << "--vendor is given more than once";
    // A lone "-" is refused as an output, and the message tells how to reach a file that really
    // has that name.
    QTest::newRow("standard output") << QStringList{"--vendor", "Goog", "--out", "-"}
                                     << "--out is \"-\": standard output takes no data-packet "
                                        "file; ./- names one called \"-\"";
}

// Neither c.csv nor pics is set up here, so each message has to come from the arguments alone.
// Exit code 2 marks a command line that is refused, where the failed runs in the other tests give
// 1.
void ChartCommandsTest::refusesWrongVendorArguments() {
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    const Run run =
        batch(QStringList{"generate", "--chart", "c.csv", "--pictures", "pics"} + options);
    QCOMPARE(run.exitCode, 2);
    // Only the first line is fixed, so the program may print more after it. The text of standard
    // error is passed as the failure message.
    QVERIFY2(run.err.startsWith("zephrane-batch: " + message.toUtf8() + '\n'), run.err);
}

// The workspace does not exist yet when the rows are built. Rows therefore carry @OUT@ and @WS@,
// which the test replaces with real paths in the arguments and the message.
void ChartCommandsTest::failuresSayWhatTheWindowSays_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing chart")
        << QStringList{"generate",
                       "--chart",
                       "/nonexistent/chart.csv",
                       "--pictures",
                       example("pictures"),
                       "--vendor",
                       "Goog",
                       "--out",
                       "@OUT@"}
        << "Cannot open file \"/nonexistent/chart.csv\". No such file or directory";
    // The damaged text is 101 characters on one line and stops straight after the opening records
    // tag. The parser therefore reports the tag mismatch at the very end, column 101.
    QTest::newRow("damaged file") << QStringList{"convert", "@WS@/damaged.xml", "@OUT@"}
                                  << "Damaged data-packet file \"@WS@/damaged.xml\": Start-end "
                                     "tags mismatch (line 1, column 101)";
}

void ChartCommandsTest::failuresSayWhatTheWindowSays() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    testing::Workspace workspace;
    workspace.write("damaged.xml",
                    "<datapacket format=\"zephrane\" version=\"1\"><fields><field "
                    "name=\"No\" kind=\"Integer\"/></fields><records>");
    // The output exists before the run, so the last comparison shows that a failed run leaves an
    // earlier file as it was.
    const QString out = workspace.write("out.xml", "kept");
    for (QString& argument : arguments)
        argument.replace("@OUT@", out).replace("@WS@", workspace.root());
    const Run run = batch(arguments);
    QCOMPARE(run.exitCode, 1);
    // The comparison covers the whole of standard error: one line, with no program name in front
    // of it.
    QCOMPARE(QString::fromUtf8(run.err), message.replace("@WS@", workspace.root()) + u'\n');
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(testing::readFile(out), QByteArray("kept"));
}

// Seven vendor folders as seven packages name their files; every vendor cell of the chart empty.
void ChartCommandsTest::marksUpEachVendorsFolderByCode() {
    testing::Workspace workspace;
    // One plain code, one with the variation selector U+FE0F and one sequence joined by U+200D.
    // These are where the spellings below differ: "goog" and "Twtr" leave out fe0f, "sams" puts
    // spaces between the codes, and others change capitals or add a prefix. The folder names vary
    // in capitals too, and must still be matched to their vendors.
    const QStringList codes = {"U+1F600", "U+2764 U+FE0F", "U+1F468 U+200D U+1F469"};
    // How each vendor's package spells the three codes; an empty name: no picture of that emoji.
    const std::vector<std::pair<QString, QStringList>> folders = {
        {"Appl", {"1f600.png", "2764-fe0f.png", "1f468-200d-1f469.png"}},
        {"goog", {"emoji_u1f600.png", "emoji_u2764.png", "emoji_u1f468_200d_1f469.png"}},
        {"FB", {"1F600.png", "2764-FE0F.png", "1F468-200D-1F469.png"}},
        {"WIND", {"u1f600.png", "u2764_fe0f.png", ""}},
        {"Twtr", {"1f600.png", "2764.png", "1f468-200d-1f469.png"}},
        {"Joy", {"1F600.png", "2764-FE0F.png", "1F468-200D-1F469.png"}},
        {"sams", {"1f600 .png", "2764 fe0f.png", "1f468 200d 1f469.png"}}};
    QHash<QString, QByteArray> pictures;  // "<vendor>/<row>": the bytes of its picture
    for (int vendor = 0; vendor < 7; ++vendor) {
        for (int row = 0; row < 3; ++row) {
            const QString name = folders[size_t(vendor)].second[row];
            if (name.isEmpty()) continue;
            // The pair of numbers differs for each vendor and row, from 3 and 2 up to 9 and 4. The
            // digest in the dump can then show that a record holds the picture of the right vendor
            // and the right row.
            const QByteArray picture = testing::rgbPng(3 + vendor, 2 + row);
            workspace.write("pics/" + folders[size_t(vendor)].first + "/" + name, picture);
            // Keyed by the row's number in the chart, which starts at 1, while the loop counts
            // from 0. The picture left out for WIND gets no entry, and the checks below rely on
            // that.
            pictures.insert(QStringLiteral("%1/%2").arg(vendor).arg(row + 1), picture);
        }
    }
    QByteArray chart = "h\n";
    // The eight separators after the code enclose seven empty cells, one for each vendor, followed
    // by the name. With --markup each empty cell is filled by looking for the code among the
    // vendor's file names.
    for (int row = 0; row < 3; ++row)
        chart += QByteArray::number(row + 1) + ";" + codes[row].toUtf8() + ";;;;;;;;name\n";
    workspace.write("chart.csv", chart + "footer\n");
    QDir(workspace.root()).mkpath("out");
    const Run run = batch({"generate", "--chart", workspace.path("chart.csv"), "--pictures",
                           workspace.path("pics"), "--markup", "--vendor", "all", "--out",
                           workspace.path("out/{vendor}.cds")});
    QCOMPARE(run.exitCode, 0);
    // Appl is the first vendor, so its line has to open standard error. The escaped bytes are an
    // em dash, printed in place of the row list when no row lacks a picture.
    QVERIFY(
        run.err.startsWith("Appl: 3 empty cells named by code, 0 without a picture "
                           "(\xE2\x80\x94)\n"));
    QVERIFY(run.err.contains("Wind: 2 empty cells named by code, 1 without a picture"));
    // The vendors' own spellings, used in the output file names. The order must match the folders
    // above, since one index serves both lists.
    const QStringList vendors = {"Appl", "Goog", "FB", "Wind", "Twtr", "Joy", "Sams"};
    for (int vendor = 0; vendor < 7; ++vendor) {
        const QList<QByteArray> lines =
            batch({"dump", workspace.path("out/" + vendors[vendor] + ".cds")}).out.split('\n');
        int records = 0;
        for (int row = 1; row <= 3; ++row) {
            const QByteArray picture = pictures.value(QStringLiteral("%1/%2").arg(vendor).arg(row));
            // value gives a null array for a key that was never inserted, which here is only the
            // third row for Wind.
            if (picture.isNull()) continue;
            const QList<QByteArray> fields = lines[++records].split('\t');
            QCOMPARE(fields[0], QByteArray::number(row));
            QCOMPARE(fields[1], codes[row - 1].toUtf8());
            // The dump shows a picture as the SHA-256 of its bytes in hex. Equality with the
            // digest of the file's bytes means that the picture was embedded unchanged.
            QCOMPARE(fields[4],
                     QCryptographicHash::hash(picture, QCryptographicHash::Sha256).toHex());
        }
        // For Wind that is 2 records and 4 items. A record too many, such as one for the row
        // without a picture, would show here.
        QCOMPARE(lines.size(), records + 2);  // the header and the final line break
    }
}

void ChartCommandsTest::refusesOutputsThatAreOneFile_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QStringList source = {"generate",   "--chart",           "@WS@/chart.csv",
                                "--pictures", example("pictures"), "--markup"};
    // The folder o does not exist, so the file system cannot tell that the paths meet. The ".."
    // steps have to be worked out on the paths themselves: o/Appl/../same.xml and
    // o/Goog/../same.xml both become o/same.xml.
    QTest::newRow("through a folder that is not there")
        << source + QStringList{"--vendor", "all", "--out", "@WS@/o/{vendor}/../same.xml"}
        << "the output for Appl \"@WS@/o/Appl/../same.xml\" and the output for Goog "
           "\"@WS@/o/Goog/../same.xml\" are one file";
    // The names differ, but e-Goog.xml is a link to e-Appl.xml. The message names Appl first
    // although Goog was asked for first, so it follows the vendor order and not the order typed.
    QTest::newRow("through a link")
        << source + QStringList{"--vendor", "Goog,Appl", "--out", "@WS@/e-{vendor}.xml"}
        << "the output for Appl \"@WS@/e-Appl.xml\" and the output for Goog \"@WS@/e-Goog.xml\" "
           "are one file";
    QTest::newRow("the chart")
        << source + QStringList{"--vendor", "Appl", "--out", "@WS@/chart.csv"}
        << "the output for Appl \"@WS@/chart.csv\" is the chart \"@WS@/chart.csv\"";
    QTest::newRow("the chart through a link")
        << source + QStringList{"--vendor", "Appl", "--out", "@WS@/chart-link.csv"}
        << "the output for Appl \"@WS@/chart-link.csv\" is the chart \"@WS@/chart.csv\"";
    // Ends in --out, so each row using it adds only the output path. The picture folder here is
    // the one in the workspace, where the test can see whether it was touched.
    const QStringList ownPictures = {"generate",  "--chart",  "@WS@/chart.csv", "--pictures",
                                     "@WS@/pics", "--vendor", "Appl",           "--out"};
    QTest::newRow("one of the chart's pictures")
        << ownPictures + QStringList{"@WS@/pics/Appl/a.png"}
        << "the output for Appl \"@WS@/pics/Appl/a.png\" is inside the picture folder "
           "\"@WS@/pics\", whose files are read";
    // The file need not exist to be refused; lying inside the picture folder is enough. The
    // message repeats the path as typed, although it is compared with its ".." resolved.
    QTest::newRow("a new file in the picture folder")
        << ownPictures + QStringList{"@WS@/pics/../pics/new.xml"}
        << "the output for Appl \"@WS@/pics/../pics/new.xml\" is inside the picture folder "
           "\"@WS@/pics\", whose files are read";
    QTest::newRow("convert onto its input")
        << QStringList{"convert", "@WS@/e-Appl.xml", "@WS@/./e-Goog.xml"}
        << "the output \"@WS@/./e-Goog.xml\" is the input "
           "\"@WS@/e-Appl.xml\"";
}

// Refused before anything is read or written, naming both.
void ChartCommandsTest::refusesOutputsThatAreOneFile() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    testing::Workspace workspace;
    const QByteArray chart = testing::readFile(example("emoji-chart.csv"));
    workspace.write("chart.csv", chart);
    workspace.write("e-Appl.xml", "kept");
    // A relative link target is resolved from the folder that holds the link, so both links point
    // to files inside the workspace.
    QVERIFY(QFile::link("e-Appl.xml", workspace.path("e-Goog.xml")));
    QVERIFY(QFile::link("chart.csv", workspace.path("chart-link.csv")));
    const QByteArray picture = testing::rgbPng();
    workspace.write("pics/Appl/a.png", picture);
    for (QString& argument : arguments)
        argument.replace("@WS@", workspace.root());
    const Run run = batch(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith(
                 "zephrane-batch: " + message.replace("@WS@", workspace.root()).toUtf8() + '\n'),
             run.err.constData());
    QCOMPARE(testing::readFile(workspace.path("chart.csv")), chart);
    QCOMPARE(testing::readFile(workspace.path("e-Appl.xml")), QByteArray("kept"));
    QCOMPARE(testing::readFile(workspace.path("pics/Appl/a.png")), picture);
    // The five are chart.csv, chart-link.csv, e-Appl.xml, e-Goog.xml and pics. A sixth would mean
    // that the refused run had created something, such as the folder o.
    QCOMPARE(QDir(workspace.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 5);
    QCOMPARE(QDir(workspace.path("pics")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"Appl"});
}

// The inputs none.csv and none.xml are never created, and neither is the folder no. Each command
// thus has two things to complain about, and the test fixes which one it reports.
void ChartCommandsTest::refusesAnOutputWithoutItsFolderFirst_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    QTest::newRow("generate") << QStringList{"generate",   "--chart", "@WS@/none.csv",
                                             "--pictures", "@WS@",    "--vendor",
                                             "Appl",       "--out",   "@WS@/no/x.xml"}
                              << "@WS@/no/x.xml";
    QTest::newRow("convert") << QStringList{"convert", "@WS@/none.xml", "@WS@/no/x.cds"}
                             << "@WS@/no/x.cds";
    QTest::newRow("sheet") << QStringList{"sheet", "@WS@/none.xml", "--size",
                                          "8",     "--out",         "@WS@/no/s.png"}
                           << "@WS@/no/s.png";
}

// An output whose folder is not there is refused before anything is read: its input is missing
// too, and the output is what the message names.
void ChartCommandsTest::refusesAnOutputWithoutItsFolderFirst() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    testing::Workspace workspace;
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("@WS@"), workspace.root());
    const Run run = batch(arguments);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QString::fromUtf8(run.err).trimmed(),
             QStringLiteral("Cannot create file \"%1\". No such file or directory")
                 .arg(output.replace(QStringLiteral("@WS@"), workspace.root())));
}

// One line for the folder, in place of a line a cell; a chart that names no picture needs none.
// Likewise one line for a vendor whose folder the picture folder lacks.
void ChartCommandsTest::saysOnceThatThePictureFolderIsMissing() {
    testing::Workspace workspace;
    const QString missing = workspace.path("nowhere");
    const QStringList source = {
        "--chart",  example("emoji-chart.csv"), "--pictures", missing, "--markup", "--vendor",
        "Appl,Goog"};
    // The example has 44 rows and names a picture in each of them for both Appl and Goog, which
    // gives 2 times 44, or 88.
    const QString message = "The picture folder \"" + missing +
                            "\" does not exist: the 88 pictures the chart names for these "
                            "vendors are missing";
    const Run check = batch(QStringList{"check"} + source);
    QCOMPARE(check.exitCode, 1);
    // The listing holds no problem line although the run fails. In this case only the exit code
    // and standard error tell that pictures are missing.
    QCOMPARE(check.out, QByteArray("Row\tVendor\tPicture\tProblem\n"));
    QVERIFY2(check.err.startsWith("zephrane-batch: " + message.toUtf8() + "\n"), check.err);
    const Run generate =
        batch(QStringList{"generate"} + source + QStringList{"--out", workspace.path("{vendor}")});
    QCOMPARE(generate.exitCode, 1);
    // A line for a single cell would hold the vendor's name followed by a tab. None may be left
    // among the lines of standard error.
    QCOMPARE(QString::fromUtf8(generate.err).split(u'\n').filter(u"Appl\t"), QStringList());
    QVERIFY2(generate.err.contains(message.toUtf8() + "; nothing was written\n"), generate.err);
    const QString noPictures =
        workspace.write("dashes.csv", "h\n1;U+1F600;-;-;-;-;-;-;-;n\nfooter\n");
    // A missing folder is no failure by itself: every cell here is "-", so nothing would be read
    // from it.
    QCOMPARE(batch({"check", "--chart", noPictures, "--pictures", missing}).exitCode, 0);

    // Where the folder holds a folder for some vendors only, each other vendor is one line too.
    workspace.write("pics/Goog/1f600.png", testing::rgbPng());
    // Both rows carry the same emoji, so the one file in the Goog folder serves them both. Appl
    // has no folder, and its 2 cells are reported in one line and not listed one by one.
    const QString twoRows =
        workspace.write("two.csv", "h\n1;U+1F600;;;;;;;;n\n2;U+1F600;;;;;;;;m\nfooter\n");
    const Run byVendor = batch({"check", "--chart", twoRows, "--pictures", workspace.path("pics"),
                                "--markup", "--vendor", "Appl,Goog"});
    QCOMPARE(byVendor.exitCode, 1);
    QCOMPARE(byVendor.out, QByteArray("Row\tVendor\tPicture\tProblem\n"));
    QVERIFY2(byVendor.err.contains("zephrane-batch: The picture folder \"" +
                                   workspace.path("pics").toUtf8() +
                                   "\" has no Appl folder: the 2 pictures markup named for Appl "
                                   "are missing\n"),
             byVendor.err.constData());
}

// What the window's log will say goes to standard error; two folders for a vendor are refused.
void ChartCommandsTest::toldWhatMarkupByCodePassedOver() {
    testing::Workspace workspace;
    // Only the cells of Appl and Goog are empty and so left to --markup; the "-" cells keep the
    // other vendors out of it.
    const QString chart = workspace.write("chart.csv", "h\n1;U+1F600;;;-;-;-;-;-;n\nfooter\n");
    // A plain file with the name that a vendor's folder would have. It has to be passed over with
    // a warning and must not stop the run.
    workspace.write("pics/Appl", "a file");
    // Has the right code in its name but is not a picture. The run still succeeds, so the PNG
    // beside it is the one taken for Goog.
    workspace.write("pics/Goog/1f600.json", "not a picture");
    workspace.write("pics/Goog/1f600.png", testing::rgbPng(2, 2));
    // The numbered name that Appl's empty cell falls back to without a folder of its own. It lies
    // directly in the picture folder, and the exit code of 0 below shows that it is found.
    workspace.write("pics/image001.png", testing::rgbPng(3, 3));
    const QStringList arguments = {
        "check",    "--chart",  chart,      "--pictures", workspace.path("pics"),
        "--markup", "--vendor", "Appl,Goog"};
    const Run run = batch(arguments);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.startsWith("zephrane-batch: warning: \"Appl\" in the picture folder is not "
                                "Appl's folder, as it is a file: Appl's empty cells take numbered "
                                "names\n"),
             run.err);
    // Folder names match vendors whatever their capitals, so Goog now has two folders and the same
    // arguments that passed above must fail. This needs a file system that tells "goog" from
    // "Goog"; on any other the file would land in the existing folder.
    workspace.write("pics/goog/1f600.png", testing::rgbPng(2, 2));
    const Run refused = batch(arguments);
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(QString::fromUtf8(refused.err), "The picture folder \"" + workspace.path("pics") +
                                                 "\" has two folders for Goog, \"Goog\" and "
                                                 "\"goog\": keep one of them\n");
}

// Supplies a main with a QCoreApplication and no window system, so the tests run without a
// display. Since the class is declared in a .cpp file, the moc output has to be included after it.
QTEST_GUILESS_MAIN(ChartCommandsTest)
#include "tst_chart_commands.moc"
