// What the user does while the window's work runs, and as its result is taken in: nothing typed,
// edited or chosen meanwhile is lost without a question, nothing unsaved is marked saved, and a
// paste reads the clipboard once.

#include "core/emoji_fields.h"
#include "gui/work_bar.h"
#include "list_page.h"
#include "packet/packet_file.h"
#include "png_fixtures.h"
#include "window_fixture.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace zephrane;
using testing::WindowFixture;

namespace {

// The name is the tenth field of a row. The grid shows the leading number as the row's header, so
// the name stands in its column 8 there. The fields between the picture and the name are empty in
// both rows.
const QByteArray twoRows =
    "h\n1;U+1F600;a.png;;;;;;;grinning face\n2;U+1F601;b.png;;;;;;;beaming face\nend\n";

// A window with a chart of two rows, its pictures, and Appl chosen.
struct MeanwhileWindow : WindowFixture {
    MeanwhileWindow() {
        // Both pictures the chart names are there before anything is generated, so a run makes two
        // records and the last of them is "beaming face", which the tests look for at the back of
        // the set.
        workspace.write("pics/a.png", testing::rgbPng(4, 3));
        workspace.write("pics/b.png", testing::rgbPng(4, 4));
        openChart(twoRows);
        // A picture is chosen, not a folder: the window takes the folder that holds it, here
        // pics/.
        clickChoosing("pictureFolderButton", workspace.path("pics/a.png"));
        child<QComboBox>("vendorBox")->setCurrentIndex(0);
    }
    QString log() const { return child<QPlainTextEdit>("generatorLog")->toPlainText(); }
    // Types into a control as the user does, and enters it.
    void enter(const char* control, const QString& text) {
        auto* edit = child<QLineEdit>(control);
        edit->setFocus();
        // What is typed replaces the old text. Without the selection "edited" would be joined to
        // the name already there, and the comparisons with "edited" would fail.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        // Return enters the text in the control, but the record may still hold it as a pending
        // edit; tests that read the stored records call postPending() first.
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // For a run that is to be over before the test goes on. A run that is to stay under way is
    // started with QTest::mouseClick on the button instead.
    void generate() { click("generateButton"); }
    // Writes a packet of one record, its values in the order of emojiFields(): number 1, code
    // U+1F600, the name given and an empty last value. Having a single record, a loaded set shows
    // by its front name which file it came from.
    QString savedPacket(const QString& name, const QString& recordName) {
        RecordSet set = makeViewerSet();
        set.openFrom(DataPacket{emojiFields(),
                                {{Value::ofInteger(1), Value::ofBytes("U+1F600"),
                                  Value::ofBytes(recordName.toUtf8()), Value()}}});
        const QString path = workspace.path(name);
        saveToFile(set, path);
        return path;
    }
};

// Serves its text once, as a clipboard whose owner lets go after the first paste: a second
// look finds nothing.
class ServedOnce : public QMimeData {
  public:
    explicit ServedOnce(QString text) : text_(std::move(text)) {}
    // Counts the requests for the text, those answered with nothing included, so that a second
    // look by the window shows up in the test. It is mutable because retrieveData() is const.
    mutable int reads = 0;

  protected:
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    QVariant retrieveData(const QString& format, QMetaType) const override {
        // A request for another format is turned away before the count and so does not use up the
        // one serving.
        if (format != u"text/plain") return QVariant();
        // The count goes up before it is compared: the first request makes it 1 and gets the text,
        // the second makes it 2 and gets an invalid QVariant.
        return ++reads == 1 ? QVariant(text_) : QVariant();
    }

  private:
    QString text_;
};

}  // namespace

// Most tests here take the same path: a plain mouse click starts the work, awaitResultNotTakenIn()
// stops at the point where the result is ready but not yet in the window, the test then acts as
// the user, and settle() lets the result in. Answers for the question boxes have to be queued
// before the call that brings the question up, be it settle() or close(). A test builds its own
// window, so no state passes between tests or data rows.
class WindowMeanwhileTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data, and runs it once for a
    // row of that table. Renaming one of the two without the other breaks the pair.
    void anImportAsksAboutWhatChangedMeanwhile_data();
    void anImportAsksAboutWhatChangedMeanwhile();
    void fontPicturesAskAboutAFolderChosenMeanwhile_data();
    void fontPicturesAskAboutAFolderChosenMeanwhile();
    void aGenerationAsksAboutEditsMadeMeanwhile_data();
    void aGenerationAsksAboutEditsMadeMeanwhile();
    void anEditMadeWhileExportSavesStaysUnsaved();
    void aLoadAsksAboutEditsMadeMeanwhile_data();
    void aLoadAsksAboutEditsMadeMeanwhile();
    void markupRefusesAFolderChosenWhileListing();
    void closingAsksBeforeItStopsTheWork();
    void closingHoldsWhatEndsWhileItAsks();
    void aSaveCancelledBeforeClosingKeepsTheWork_data();
    void aSaveCancelledBeforeClosingKeepsTheWork();
    void closingAsksAboutEditsNothingSaves_data();
    void closingAsksAboutEditsNothingSaves();
    void cancelLeavesTheFocusWhereItWas();
    void loadRunsBesideGenerate();
    void aPasteReadsTheClipboardOnce_data();
    void aPasteReadsTheClipboardOnce();
    void thePreviewFollowsACellEdit();
    void theBarSaysWhatIsDoneAsItStands();
};

void WindowMeanwhileTest::anImportAsksAboutWhatChangedMeanwhile_data() {
    QTest::addColumn<QString>("change");  // typed, folder
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("question");
    const QString typed = QStringLiteral(
        "The chart was edited while the page was imported: keep the edits, or take the imported "
        "chart?");
    const QString folder = QStringLiteral(
        "Another picture folder was chosen while the page was imported: keep what you chose, or "
        "take the imported chart?");
    // The answer is the caption of the button to press, and its first word also tells the test
    // what to expect: "Take" means the imported chart, anything else what the user had.
    QTest::newRow("text typed, kept") << "typed"
                                      << "Keep the edits" << typed;
    QTest::newRow("text typed, taken") << "typed"
                                       << "Take the imported chart" << typed;
    QTest::newRow("a folder chosen, kept") << "folder"
                                           << "Keep" << folder;
}

// The page's rows are unpacked on the worker; the user types in the chart or chooses a folder
// before the result is taken in, and is asked which to keep.
void WindowMeanwhileTest::anImportAsksAboutWhatChangedMeanwhile() {
    QFETCH(QString, change);
    QFETCH(QString, answer);
    QFETCH(QString, question);
    MeanwhileWindow window;
    testing::QuestionBoxes questions;
    const QString page = window.workspace.write("page.html", testing::listPage({.rows = 3}));
    // Opening a page asks for two paths, in this order: the page, then the folder its rows and
    // pictures are unpacked into.
    window.dialogs.answers = {page, window.workspace.path("unpacked")};
    QTest::mouseClick(window.child<QPushButton>("openChartButton"), Qt::LeftButton);
    window.awaitResultNotTakenIn();
    auto* text = window.child<QPlainTextEdit>("chartText");
    if (change == u"typed") {
        text->setFocus();
        // Typed at the very end, so that endsWith() below can tell that the edit is still there.
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, QStringLiteral("typed"));
    } else {
        window.workspace.write("other/x.png", testing::rgbPng());
        window.dialogs.answers.push_back(window.workspace.path("other/x.png"));
        QTest::mouseClick(window.child<QPushButton>("pictureFolderButton"), Qt::LeftButton);
    }
    // Queued now because the question comes up inside settle(), as the result is taken in.
    questions.answers = {answer};
    window.settle();
    QCOMPARE(questions.asked, QStringList{question});
    QVERIFY(window.errors.take().isEmpty());
    const bool taken = answer.startsWith(u"Take");
    // The session's chart path tells which chart the window holds: chart.csv is the one the
    // fixture opened, unpacked/chart.csv the imported one.
    QCOMPARE(
        window.form.session().chartPath().value_or(QString()),
        taken ? window.workspace.path("unpacked/chart.csv") : window.workspace.path("chart.csv"));
    if (!taken && change == u"typed") QVERIFY(text->toPlainText().endsWith(u"typed"));
    // Keeping one's own chart does not throw the import away: its file stays on disk and the log
    // says where it is.
    if (!taken) {
        QVERIFY(window.log().contains(u"the imported chart is"));
        QVERIFY(QFileInfo::exists(window.workspace.path("unpacked/chart.csv")));
    }
}

void WindowMeanwhileTest::fontPicturesAskAboutAFolderChosenMeanwhile_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("kept") << "Keep the picture folder";
    QTest::newRow("taken") << "Take the drawn pictures";
}

void WindowMeanwhileTest::fontPicturesAskAboutAFolderChosenMeanwhile() {
    QFETCH(QString, answer);
    MeanwhileWindow window;
    testing::QuestionBoxes questions;
    // Answers an earlier question, the one that comes with the font. The name also becomes the
    // folder under drawn/ that the picture is looked for in below.
    questions.answers = {QStringLiteral("Goog")};
    // The picture folder's button takes a font as well: its pictures are then drawn into the
    // folder given as the second answer.
    window.dialogs.answers = {testing::testFont("strikes.ttf"), window.workspace.path("drawn")};
    QTest::mouseClick(window.child<QPushButton>("pictureFolderButton"), Qt::LeftButton);
    window.awaitResultNotTakenIn();
    window.workspace.write("other/x.png", testing::rgbPng());
    window.dialogs.answers.push_back(window.workspace.path("other/x.png"));
    QTest::mouseClick(window.child<QPushButton>("pictureFolderButton"), Qt::LeftButton);
    questions.answers.push_back(answer);
    window.settle();
    // Only the last question is compared, since the one answered "Goog" stands before it in the
    // list.
    QCOMPARE(questions.asked.last(),
             QStringLiteral("Another picture folder was chosen while the pictures were drawn: "
                            "keep it, or take the drawn pictures?"));
    QCOMPARE(window.form.session().pictureFolder().value_or(QString()),
             window.workspace.path(answer.startsWith(u"Take") ? "drawn/" : "other/"));
    // The drawn pictures are on disk whichever answer was given; the answer decides only which
    // folder the session uses.
    QVERIFY(QFileInfo::exists(window.workspace.path("drawn/Goog/1f600.png")));
}

void WindowMeanwhileTest::aGenerationAsksAboutEditsMadeMeanwhile_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("kept") << "Keep the edits";
    QTest::newRow("taken") << "Take the new set";
}

void WindowMeanwhileTest::aGenerationAsksAboutEditsMadeMeanwhile() {
    QFETCH(QString, answer);
    MeanwhileWindow window;
    testing::QuestionBoxes questions;
    // The first run is there to give the user a record to edit. The second, started by the next
    // line, is the one the edit collides with.
    window.generate();
    QTest::mouseClick(window.child<QPushButton>("generateButton"), Qt::LeftButton);
    window.awaitResultNotTakenIn();
    window.enter("exportNameEdit", QStringLiteral("edited"));
    questions.answers = {answer};
    window.settle();
    QCOMPARE(questions.asked,
             QStringList{"The record set was edited while the Appl records were generated: keep "
                         "the edits, or take the new set?"});
    // The edit may not be in the stored records yet. Posting it first makes the comparison see
    // what the user typed and not the value before it.
    window.form.session().exportSet().postPending();
    const std::vector<Record>& records = window.form.session().exportSet().storedRecords();
    // The last record is the one edited. If the edits are kept it reads "edited"; if the new set
    // is taken it is made afresh from the chart's second row and reads "beaming face".
    QCOMPARE(records.back()[nameField].bytes(),
             answer.startsWith(u"Keep") ? QByteArray("edited") : QByteArray("beaming face"));
}

// The file holds the set as it was when the save began; an edit made meanwhile stays unsaved,
// and closing the window asks about it.
void WindowMeanwhileTest::anEditMadeWhileExportSavesStaysUnsaved() {
    MeanwhileWindow window;
    testing::QuestionBoxes questions;
    window.generate();
    const QString file = window.workspace.path("saved.xml");
    window.dialogs.answers = {file};
    QTest::mouseClick(window.child<QPushButton>("exportButton"), Qt::LeftButton);
    window.awaitResultNotTakenIn();
    window.enter("exportNameEdit", QStringLiteral("edited"));
    window.settle();
    QVERIFY(window.log().contains(u"as they were when the save began"));
    // The save has succeeded, yet the set must still count as unexported, because the file lacks
    // the edit. Were the mark cleared when the save ends, closing would lose the edit without a
    // question.
    QVERIFY(window.form.session().unexported());
    // The file is read back into a set of its own, so that the check sees what was written and not
    // what the window holds.
    RecordSet saved(QStringLiteral("Saved"), {});
    loadFromFile(saved, file);
    QCOMPARE(saved.storedRecords().back()[nameField].bytes(), QByteArray("beaming face"));
    questions.answers = {QStringLiteral("Cancel")};
    // QWidget::close() returns false when the window refuses to close, which is what Cancel must
    // lead to.
    QVERIFY(!window.form.close());
    QCOMPARE(questions.asked,
             QStringList{"The generated record set has not been exported. Export it before "
                         "closing?"});
}

void WindowMeanwhileTest::aLoadAsksAboutEditsMadeMeanwhile_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("kept") << "Keep the edits";
    QTest::newRow("taken") << "Show the file read";
}

void WindowMeanwhileTest::aLoadAsksAboutEditsMadeMeanwhile() {
    QFETCH(QString, answer);
    MeanwhileWindow window;
    testing::QuestionBoxes questions;
    // One file is loaded to its end first, since without a record in the Test section there would
    // be nothing to edit while the second is read.
    window.clickChoosing("loadButton", window.savedPacket("first.xml", "first"));
    const QString second = window.savedPacket("second.xml", "second");
    window.dialogs.answers = {second};
    QTest::mouseClick(window.child<QPushButton>("loadButton"), Qt::LeftButton);
    window.awaitResultNotTakenIn();
    window.enter("viewerNameEdit", QStringLiteral("edited"));
    questions.answers = {answer};
    window.settle();
    QCOMPARE(questions.asked.size(), 1);
    QVERIFY(questions.asked.front().startsWith(u"A loaded record was edited while"));
    window.form.session().viewerSet().postPending();
    // The names tell three states apart: "edited" is the user's text, "second" the file just read,
    // and "first" would mean that neither the edit nor the new file came through.
    QCOMPARE(window.form.session().viewerSet().storedRecords().front()[nameField].bytes(),
             answer.startsWith(u"Keep") ? QByteArray("edited") : QByteArray("second"));
}

void WindowMeanwhileTest::markupRefusesAFolderChosenWhileListing() {
    MeanwhileWindow window;
    window.workspace.write("bycode/Goog/1f600.png", testing::rgbPng());
    window.clickChoosing("pictureFolderButton", window.workspace.path("bycode"));
    QTest::mouseClick(window.child<QPushButton>("markupButton"), Qt::LeftButton);
    window.awaitResultNotTakenIn();
    window.dialogs.answers.push_back(window.workspace.path("pics/a.png"));
    QTest::mouseClick(window.child<QPushButton>("pictureFolderButton"), Qt::LeftButton);
    window.settle();
    // A refusal and not a question: the listing belongs to a folder no longer chosen, so marking
    // up from it would name pictures of the wrong folder. The whole list is compared, so a second
    // error box would fail the test too.
    QCOMPARE(window.errors.take(),
             QStringList{"Another picture folder was chosen while the picture folder was listed: "
                         "nothing was marked up; press \"4. Markup empty cells\" again."});
    // The cell is still empty, so nothing of the old folder's listing has reached the chart.
    QCOMPARE(window.form.session().grid().cell(3, 1), QString());
}

// The question comes while the work goes on, so that Cancel keeps both; only a window that is
// to close stops its work.
void WindowMeanwhileTest::closingAsksBeforeItStopsTheWork() {
    MeanwhileWindow window;
    testing::QuestionBoxes questions;
    // A finished set that has not been exported is what makes closing ask at all; the run started
    // next is the work that must outlive the question.
    window.generate();
    QTest::mouseClick(window.child<QPushButton>("generateButton"), Qt::LeftButton);
    QVERIFY(window.form.isBusy());
    questions.answers = {QStringLiteral("Cancel")};
    QVERIFY(!window.form.close());
    QCOMPARE(questions.asked.size(), 1);
    window.settle();
    // The run has reached its end after Cancel, so the question did not stop it.
    QVERIFY(window.log().endsWith(u"done"));
    QVERIFY(window.form.isVisible());
    // The new set is unexported as well, so the next close asks again, this time with work under
    // way and "Discard" as the answer.
    QTest::mouseClick(window.child<QPushButton>("generateButton"), Qt::LeftButton);
    questions.answers = {QStringLiteral("Discard")};
    window.form.close();
    // The result of close() is not checked, as the window may go only after its work has stopped;
    // the test waits for it to disappear.
    QTRY_VERIFY(!window.form.isVisible());
    QVERIFY(!window.form.isBusy());
}

// An import that ends while the close question is up is not taken in: Export then saves the set
// as it was asked about, and the window closes with the import's folder gone.
void WindowMeanwhileTest::closingHoldsWhatEndsWhileItAsks() {
    MeanwhileWindow window;
    testing::QuestionBoxes questions;
    window.generate();
    const QString page = window.workspace.write("page.html", testing::listPage({.rows = 3}));
    window.dialogs.answers = {page, window.workspace.path("unpacked")};
    QTest::mouseClick(window.child<QPushButton>("openChartButton"), Qt::LeftButton);
    window.awaitResultNotTakenIn();
    const QString file = window.workspace.path("saved.xml");
    // The import has had its two paths by now; this one answers the save dialog that Export opens.
    window.dialogs.answers = {file};
    questions.answers = {QStringLiteral("Export")};
    window.form.close();
    QTRY_VERIFY(!window.form.isVisible());
    // One question means that the import was never taken in: had it been, its own question or its
    // chart would have come between.
    QCOMPARE(questions.asked.size(), 1);
    QVERIFY(QFileInfo::exists(file));
    // The folder the import had unpacked into is removed with its result, so an import nobody took
    // leaves nothing on disk.
    QVERIFY(!QFileInfo::exists(window.workspace.path("unpacked")));
    QCOMPARE(window.form.session().chartPath().value_or(QString()),
             window.workspace.path("chart.csv"));
}

void WindowMeanwhileTest::aSaveCancelledBeforeClosingKeepsTheWork_data() {
    QTest::addColumn<bool>("otherSize");  // the set is outdated: Export asks which set first
    QTest::addColumn<QStringList>("answers");
    // With the set up to date, Export goes straight to the save dialog, so the close question is
    // the only one asked.
    QTest::newRow("the save dialog cancelled") << false << QStringList{"Export"};
    QTest::newRow("which set: Cancel") << true << QStringList{"Export", "Cancel"};
    QTest::newRow("the set as it is, the dialog cancelled")
        << true << QStringList{"Export", "Export the Appl records"};
}

// Export chosen in the close question asks which set and for the file while the work is held:
// a question or a dialog cancelled calls the close off, and the work that ended meanwhile is
// taken in, not cancelled.
void WindowMeanwhileTest::aSaveCancelledBeforeClosingKeepsTheWork() {
    QFETCH(bool, otherSize);
    QFETCH(QStringList, answers);
    MeanwhileWindow window;
    testing::QuestionBoxes questions;
    window.generate();
    // A size other than the one the set was made with makes that set outdated. The second run
    // below starts after this, so it works with size 16.
    if (otherSize) window.enter("sizeBox", QStringLiteral("16"));
    QTest::mouseClick(window.child<QPushButton>("generateButton"), Qt::LeftButton);
    window.awaitResultNotTakenIn();
    // An empty path stands for a dialog the user cancelled. The row that answers "Cancel" to the
    // question of which set ends before the dialog.
    window.dialogs.answers = {QString()};
    questions.answers = {answers.begin(), answers.end()};
    QVERIFY(!window.form.close());
    window.settle();
    QVERIFY(window.form.isVisible());
    QVERIFY(!window.form.isBusy());
    // One question or two, as the row has answers: a further one would mean that the window asked
    // again after the close was called off.
    QCOMPARE(questions.asked.size(), answers.size());
    QVERIFY2(window.log().endsWith(u"done") && !window.log().contains(u"Cancelled"),
             qPrintable(window.log()));
    // The first set was made before the size was changed and would still be outdated here. Nothing
    // being outdated shows that the second run's set has replaced it.
    QVERIFY(window.form.session().exportOutdated().isEmpty());  // the set made meanwhile
}

void WindowMeanwhileTest::closingAsksAboutEditsNothingSaves_data() {
    QTest::addColumn<QString>("edited");  // chart, record
    QTest::addColumn<QString>("question");
    QTest::newRow("the chart's text")
        << "chart"
        << "The chart's text was edited, and no file holds the edits. Close the window and lose "
           "them?";
    QTest::newRow("a record loaded")
        << "record"
        << "A record of the Test section was edited, and no file holds the edits. Close the "
           "window and lose them?";
}

// Edits that no file holds are asked about; Cancel keeps the window and them.
void WindowMeanwhileTest::closingAsksAboutEditsNothingSaves() {
    QFETCH(QString, edited);
    QFETCH(QString, question);
    MeanwhileWindow window;
    testing::QuestionBoxes questions;
    if (edited == u"chart") {
        auto* text = window.child<QPlainTextEdit>("chartText");
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("typed"));
    } else {
        // A record has to be loaded before the name can be edited. Its file holds the record as
        // loaded, not the edit, so the edit would be lost on closing.
        window.clickChoosing("loadButton", window.savedPacket("loaded.xml", "loaded"));
        window.enter("viewerNameEdit", QStringLiteral("edited"));
    }
    questions.answers = {QStringLiteral("Cancel")};
    QVERIFY(!window.form.close());
    QCOMPARE(questions.asked, QStringList{question});
    QVERIFY(window.form.isVisible());
    // Cancel has kept the edits, so closing asks a second time, and this answer lets them go.
    questions.answers = {QStringLiteral("Close")};
    window.form.close();
    QTRY_VERIFY(!window.form.isVisible());
}

// The Cancel pressed goes with its work; the next key goes where the focus was, never to the
// next control in the tab order, a record's edit.
void WindowMeanwhileTest::cancelLeavesTheFocusWhereItWas() {
    MeanwhileWindow window;
    // The loaded record is what stray keys could damage: its code, U+1F600, is compared at the
    // end.
    window.clickChoosing("loadButton", window.savedPacket("loaded.xml", "loaded"));
    auto* text = window.child<QPlainTextEdit>("chartText");
    text->setFocus();
    // Three hundred rows, where other tests here use three, give the import more to do, as it is
    // to be cancelled while it runs.
    const QString page = window.workspace.write("page.html", testing::listPage({.rows = 300}));
    window.dialogs.answers = {page, window.workspace.path("unpacked")};
    QTest::mouseClick(window.child<QPushButton>("openChartButton"), Qt::LeftButton);
    auto* cancel = window.child<QPushButton>("cancelButton");
    // The focus is put on Cancel itself, because the case tested is a button that disappears while
    // it holds the focus.
    cancel->setFocus();
    QTest::mouseClick(cancel, Qt::LeftButton);
    window.settle();
    QWidget* focused = QApplication::focusWidget();
    // No focus at all is accepted too: the cast of a null pointer gives null, and the keys then go
    // to the window. What must not have the focus is a line edit.
    QVERIFY2(!qobject_cast<QLineEdit*>(focused), focused ? focused->metaObject()->className() : "");
    QTest::keyClicks(focused ? focused : &window.form, QStringLiteral("KEYS"));
    QCOMPARE(window.form.session().viewerSet().fieldText(codeField), QStringLiteral("U+1F600"));
}

// The viewer set is not what Generate makes: a file loads while the records are generated.
void WindowMeanwhileTest::loadRunsBesideGenerate() {
    MeanwhileWindow window;
    const QString packet = window.savedPacket("loaded.xml", "loaded");
    QTest::mouseClick(window.child<QPushButton>("generateButton"), Qt::LeftButton);
    // Export and Markup are held back during the run, while Load, clicked next, is not. Export is
    // checked again once the run is over.
    QVERIFY(!window.child<QPushButton>("exportButton")->isEnabled());
    QVERIFY(!window.child<QPushButton>("markupButton")->isEnabled());
    window.dialogs.answers = {packet};
    QTest::mouseClick(window.child<QPushButton>("loadButton"), Qt::LeftButton);
    window.settle();
    QVERIFY(window.errors.take().isEmpty());
    // One record from the file and two from the chart: the two results ended in their own sets,
    // neither overwriting the other.
    QCOMPARE(window.form.session().viewerSet().rowCount(), 1);
    QCOMPARE(window.form.session().exportSet().rowCount(), 2);
    QVERIFY(window.child<QPushButton>("exportButton")->isEnabled());
}

void WindowMeanwhileTest::aPasteReadsTheClipboardOnce_data() {
    QTest::addColumn<int>("length");
    QTest::newRow("a short paste") << 40;
    // Long enough to differ in kind from the short one: with the lines around it the text has
    // 300,006 characters, against 46.
    QTest::newRow("a long paste") << 300'000;
}

void WindowMeanwhileTest::aPasteReadsTheClipboardOnce() {
    QFETCH(int, length);
    MeanwhileWindow window;
    QString pasted = QStringLiteral("h\n") + QString(length, u'x') + QStringLiteral("\nend");
    // The clipboard takes ownership of the object in setMimeData(), so the test must not delete
    // it. The pointer may be used until the clipboard gets other content or is cleared.
    auto* served = new ServedOnce(pasted);
    QGuiApplication::clipboard()->setMimeData(served);
    auto* text = window.child<QPlainTextEdit>("chartText");
    text->setFocus();
    // The paste replaces the whole chart, so the text afterwards must equal what was pasted, to
    // the last character.
    text->selectAll();
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    window.settle();
    QCOMPARE(served->reads, 1);
    QCOMPARE(text->toPlainText(), pasted);
    // A clipboard that has let go pastes nothing.
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    window.settle();
    QCOMPARE(text->toPlainText(), pasted);
    // Comes last because clearing ends the life of the object that served the text. It also keeps
    // the next data row from starting with this one's clipboard.
    QGuiApplication::clipboard()->clear();
}

void WindowMeanwhileTest::thePreviewFollowsACellEdit() {
    MeanwhileWindow window;
    auto* grid = window.child<QAbstractItemView>("sourceGrid");
    grid->setCurrentIndex(grid->model()->index(0, 0));
    window.click("showButton");
    QCOMPARE(window.child<QLabel>("rowNameLabel")->text(), QStringLiteral("grinning face"));
    // Column 8 is the name: the tenth field of the chart's line, less the number that went to the
    // row header, counted from 0.
    const QModelIndex name = grid->model()->index(0, 8);
    grid->setCurrentIndex(name);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F2);
    // F2 opens the cell's editor and gives it the focus, so the focus widget is the way to reach
    // it. The keys must go to the editor and not to the grid.
    QWidget* editor = QApplication::focusWidget();
    QTest::keyClicks(editor, QStringLiteral("smile"));
    QTest::keyClick(editor, Qt::Key_Return);  // the grid writes the cell once back in its loop
    // The label is polled, since the edit reaches the chart only after the event loop has run.
    QTRY_COMPARE(window.child<QLabel>("rowNameLabel")->text(), QStringLiteral("smile"));
}

// The bar's words are the work's, a name's "%" as it stands, also while the amount is unknown.
void WindowMeanwhileTest::theBarSaysWhatIsDoneAsItStands() {
    MeanwhileWindow window;
    // The file name holds a "%" followed by a space, so a bar that doubled the sign to protect it
    // from its text format would show "%%".
    const QString packet = window.savedPacket("100% emoji.xml", "loaded");
    window.dialogs.answers = {packet};
    QTest::mouseClick(window.child<QPushButton>("loadButton"), Qt::LeftButton);
    auto* bar = window.child<WorkBar>("viewerProgress");
    // Read before settle(), as the bar speaks of the work only while it runs.
    QVERIFY2(bar->toolTip().startsWith(u"Reading 100% emoji.xml"), qPrintable(bar->toolTip()));
    QVERIFY2(!bar->text().isEmpty() && !bar->text().contains(u"%%"), qPrintable(bar->text()));
    window.settle();
    // A text too long for the bar keeps whole words and its amount whole.
    const QString name = QStringLiteral("emoji set with a name far too long for the bar.xml");
    window.dialogs.answers = {window.savedPacket(name, "loaded")};
    QTest::mouseClick(window.child<QPushButton>("loadButton"), Qt::LeftButton);
    const QString shown = bar->text();
    const QString tip = bar->toolTip();
    // What stands before the ellipsis, or the whole text if there is none.
    const QString kept = shown.section(u'\u2026', 0, 0);
    // The part kept must be a beginning of the full text and be followed there by a space. A cut
    // after "Reading emoji" passes, one after "Reading emo" does not, as "j" comes next.
    QVERIFY2(shown != tip && tip.startsWith(kept) && tip.at(kept.size()) == u' ',
             qPrintable(shown + u'|' + tip));
    // The amount follows the last ": " of the full text and must stand uncut at the end of the
    // short one. While no amount is known there is nothing to compare.
    if (tip.contains(u": ")) QVERIFY(shown.endsWith(tip.section(QStringLiteral(": "), -1)));
    window.settle();
}

// Supplies main() with the application object and runs the private slots. The .moc file is
// included after it because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_MAIN(WindowMeanwhileTest)
#include "tst_window_meanwhile.moc"
