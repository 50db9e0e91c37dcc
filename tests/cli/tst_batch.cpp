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
    void convertKeepsEveryRecord();
    void extractGivesThePicturesBack();
    void dumpEscapesTexts();
    void wrongArgumentsShowTheUsage_data();
    void wrongArgumentsShowTheUsage();
};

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

void BatchTest::dumpEscapesTexts() {
    testing::Workspace workspace;
    const QByteArray png = testing::rgbPng();
    workspace.write("pics/p.png", png);
    workspace.write("pics/q.png", png);
    workspace.write("chart.csv", "h\n1;a\\b;p.png;;;;;;;tab\there\n2;;q.png;;;;;;;\nfooter\n");
    batch(generateArguments(workspace.path("chart.csv"), workspace.path("pics"),
                            workspace.path("x.xml"), QStringLiteral("Appl"), false));
    const QByteArray sha = QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex();
    const QByteArray size = QByteArray::number(png.size());
    QCOMPARE(batch({"dump", workspace.path("x.xml")}).out,
             "No\tCode\tName\tImageBytes\tImageSHA256\n1\ta\\\\b\ttab\\there\t" + size + "\t" +
                 sha + "\n2\t\t\t" + size + "\t" + sha + "\n");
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

QTEST_GUILESS_MAIN(BatchTest)
#include "tst_batch.moc"
