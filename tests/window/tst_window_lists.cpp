// The published emoji lists in the window: a saved page unpacked into a chart and its pictures,
// a test file opened as the chart it becomes, where a chart is opened.

#include "core/emoji_fields.h"
#include "list_page.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>

using namespace zephrane;
using testing::WindowFixture;

namespace {

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

void dropOnWindow(WindowFixture& window, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = window.form.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window.form, &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window.form, &dropped);
    window.settle();
}

}  // namespace

class WindowListsTest : public QObject {
    Q_OBJECT

  private slots:
    void unpacksAPageAndGoesOnAsForAnyChart_data();
    void unpacksAPageAndGoesOnAsForAnyChart();
    void aCancelledUnpackLeavesNothing();
    void anUnpackCancelledAsItEndsLeavesNothing_data();
    void anUnpackCancelledAsItEndsLeavesNothing();
    void opensATestFileAsItsChart();
};

void WindowListsTest::unpacksAPageAndGoesOnAsForAnyChart_data() {
    QTest::addColumn<bool>("dropped");
    QTest::newRow("1. Open CSV") << false;
    QTest::newRow("dropped") << true;
}

// The page is unpacked into the folder the user names (one beside the page, named after it, is
// proposed); its chart opens and its pictures become the picture folder; split, markup by code
// and Generate then give the page's own pictures.
void WindowListsTest::unpacksAPageAndGoesOnAsForAnyChart() {
    QFETCH(bool, dropped);
    WindowFixture window;
    const testing::ListPageLayout layout{.rows = 8, .groupRows = 3};
    const QString page = window.workspace.write("full-emoji-list.html", testing::listPage(layout));
    const QString out = window.workspace.path("unpacked");
    if (dropped) {
        window.dialogs.answers = {out};
        dropOnWindow(window, page);
    } else {
        window.dialogs.answers = {page, out};
        window.click("openChartButton");
    }
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(window.dialogs.initialPaths.last(), window.workspace.path("full-emoji-list"));
    QCOMPARE(window.child<QLabel>("chartPathLabel")->text(), out + "/chart.csv");
    QCOMPARE(window.child<QLabel>("pictureFolderLabel")->text(), out + "/pictures/");
    const QString log = window.child<QPlainTextEdit>("generatorLog")->toPlainText();
    QVERIFY2(log.contains(u"Imported 8 emoji"), qPrintable(log));

    window.click("splitButton");
    window.click("markupButton");
    window.child<QComboBox>("vendorBox")->setCurrentIndex(1);
    window.click("generateButton");
    QVERIFY(window.errors.take().isEmpty());
    QList<QByteArray> expected;
    for (int index = 0; index < layout.rows; ++index) {
        const QByteArray picture = testing::madeEmoji(index).pictures[1];
        if (!picture.isEmpty()) expected.append(picture);
    }
    QList<QByteArray> generated;
    for (const Record& record : window.form.session().exportSet().storedRecords())
        generated.append(record[imageField].bytes());
    QCOMPARE(generated, expected);
}

void WindowListsTest::aCancelledUnpackLeavesNothing() {
    WindowFixture window;
    const QString page = window.workspace.write("page.html", testing::listPage({.rows = 3}));
    window.dialogs.answers = {page, QString()};
    window.click("openChartButton");
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(entriesOf(window.workspace.root()), QStringList{"page.html"});
    QCOMPARE(window.child<QPlainTextEdit>("chartText")->toPlainText(), QString());
}

void WindowListsTest::anUnpackCancelledAsItEndsLeavesNothing_data() {
    QTest::addColumn<bool>("closed");
    QTest::newRow("Cancel") << false;
    QTest::newRow("window closed") << true;
}

// The unpack has ended on the worker, but its result has not yet been taken in when Cancel is
// pressed or the window closes: it counts as cancelled, and the folder it made goes.
void WindowListsTest::anUnpackCancelledAsItEndsLeavesNothing() {
    QFETCH(bool, closed);
    WindowFixture window;
    const QString page = window.workspace.write("page.html", testing::listPage({.rows = 3}));
    window.dialogs.answers = {page, window.workspace.path("unpacked")};
    QTest::mouseClick(window.child<QPushButton>("openChartButton"), Qt::LeftButton);
    QVERIFY(window.form.isBusy());
    // Long enough for the worker to end; no event of the window's thread is handled meanwhile.
    QThread::msleep(1500);
    if (closed)
        QVERIFY(window.form.close());
    else
        QTest::mouseClick(window.child<QPushButton>("cancelButton"), Qt::LeftButton);
    window.settle();
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(entriesOf(window.workspace.root()), QStringList{"page.html"});
    const QString log = window.child<QPlainTextEdit>("generatorLog")->toPlainText();
    QVERIFY2(log.contains(u"Cancelled") && !log.contains(u"Imported"), qPrintable(log));
}

// Nothing is written: the fully-qualified emoji become rows whose vendor cells wait for markup.
void WindowListsTest::opensATestFileAsItsChart() {
    WindowFixture window;
    const QString file = window.workspace.write(
        "emoji-test.txt",
        "# group: Smileys & Emotion\n"
        "1F600 ; fully-qualified # \xF0\x9F\x98\x80 E1.0 grinning face\n"
        "263A ; unqualified # \xE2\x98\xBA E0.6 smiling face\n"
        "263A FE0F ; fully-qualified # \xE2\x98\xBA\xEF\xB8\x8F E0.6 smiling face\n");
    window.openChart("h\n1;a\nend\n", false);  // a chart first, which the test file replaces
    window.clickChoosing("openChartButton", file);
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(entriesOf(window.workspace.root()), (QStringList{"chart.csv", "emoji-test.txt"}));
    const QStringList lines = window.child<QPlainTextEdit>("chartText")->toPlainText().split(u'\n');
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[1], QStringLiteral("1;U+1F600;;;;;;;;grinning face"));
    QCOMPARE(lines[2], QStringLiteral("2;U+263A U+FE0F;;;;;;;;smiling face"));
    const QStringList log =
        window.child<QPlainTextEdit>("generatorLog")->toPlainText().split(u'\n');
    QCOMPARE(log.last(), QStringLiteral("Opened 2 emoji of the test file %1; 1 lines of other "
                                        "statuses left out")
                             .arg(file));
    // Reopen reads it again the same way.
    window.click("reopenButton");
    QCOMPARE(window.child<QPlainTextEdit>("chartText")->toPlainText().split(u'\n'), lines);
}

QTEST_MAIN(WindowListsTest)
#include "tst_window_lists.moc"
