// The export section on the real window: the vendor box, generation, export and the bound edits.

#include "core/emoji_fields.h"
#include "packet/packet_file.h"
#include "png_fixtures.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace zephrane;
using testing::WindowFixture;

namespace {

// A chart whose Goog pictures are rows 1, 2 and 4; row 3 has none ("-"); its last line is a
// footer, as the last line is never split.
QByteArray exportChart() {
    // Ten cells a line: number, code, seven picture cells, name. The first picture cell is the
    // Appl one and the second the Goog one, so Goog gives records 1, 2 and 4 while Appl gives all
    // four. Many tests below tell the vendors apart by just that difference in numbers.
    return "h\n"
           "1;U+1F600;a1.png;g1.png;;;;;;grinning face\n"
           "2;U+1F636 U+200D U+1F32B;a2.png;g2.png;;;;;;face in clouds\n"
           "3;U+1F604;a3.png;-;;;;;;no Goog picture\n"
           "4;U+1F601;a4.png;g4.png;;;;;;beaming face\n"
           "footer\n";
}

// The order matters, as pictureNamed() takes each height from a name's place here. A name added in
// the middle changes the pictures after it, though the tests still agree, since they compare with
// pictureNamed() and not with fixed sizes.
const QStringList pictureNames = {"g1.png", "g2.png", "g4.png", "a1.png",
                                  "a2.png", "a3.png", "a4.png"};

// A picture of its own for each name, told apart by its height.
QByteArray pictureNamed(const QString& name) {
    // For "g1.png", at place 0, the height is 2; for "a1.png", at place 3, it is 5. A name that is
    // not in the list has place -1 and gets height 1, so it still differs from the listed ones.
    return testing::rgbPng(4, 2 + int(pictureNames.indexOf(name)));
}

// A window with the seven pictures on disk, the picture folder chosen and, unless told otherwise,
// the chart opened. It stops short of choosing a vendor and of Generate, so that each test decides
// when the record set comes into being.
struct ExportWindow : WindowFixture {
    explicit ExportWindow(bool openTheChart = true) {
        // The pictures are written before a test can press Generate, which reads them from disk.
        // Some tests then remove, rename or spoil one of these files to make a generation fail.
        for (const QString& name : pictureNames)
            workspace.write(QStringLiteral("pics/") + name, pictureNamed(name));
        if (openTheChart) openChart(exportChart());
        // No file any.png is written: the answer serves for the folder it lies in, pics, where the
        // chart's bare names such as g1.png are then looked up.
        clickChoosing("pictureFolderButton", workspace.path("pics/any.png"));
    }
    QComboBox* vendorBox() const { return child<QComboBox>("vendorBox"); }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
    void chooseVendor(int index) { vendorBox()->setCurrentIndex(index); }
    // Reads the set as the window's session holds it, in stored order. A record without a number
    // shows as -1, which no chart here uses, so it cannot pass for a real one in a comparison.
    QList<int> numbers() const {
        QList<int> found;
        for (const Record& record : form.session().exportSet().storedRecords())
            found.append(record[noField].isNull() ? -1 : record[noField].integer());
        return found;
    }
    QStringList logLines() const {
        // Splitting an empty text gives one empty line, so last() can be called on the result even
        // before the window has logged something.
        return child<QPlainTextEdit>("generatorLog")->toPlainText().split(u'\n');
    }
    // The numbers of the records that a saved file holds.
    static QList<int> savedNumbers(const QString& file) {
        // Goes through a set of its own and not through the window, so the numbers come from the
        // file alone. Unlike numbers() it does not test for null, so it is meant for files whose
        // records all have a number.
        RecordSet reloaded(QStringLiteral("Reloaded"), {});
        loadFromFile(reloaded, file);
        QList<int> numbers;
        for (const Record& record : reloaded.storedRecords())
            numbers.append(record[noField].integer());
        return numbers;
    }
};

// The cursor is left where it was, so keys replace a selection if there is one, as after
// selectAll(), and are otherwise put in at the cursor. Use appendTo() where the present text must
// stay in front.
void typeInto(QWidget* widget, const QString& keys) {
    widget->setFocus();
    QTest::keyClicks(widget, keys);
}

// Types at the end of an edit's text; a record's value is shown from its start.
void appendTo(QWidget* widget, const QString& keys) {
    widget->setFocus();
    // End also drops a selection, so the keys that follow add to the text and do not replace it.
    // With no keys to type, the call just puts the cursor at the end, which the empty-number
    // script below makes use of.
    QTest::keyClick(widget, Qt::Key_End);
    QTest::keyClicks(widget, keys);
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. Each test builds its own fixture on the stack, so none depends on the order they run
// in. A column's name and type must match the QFETCH that reads it, or the test fails at run time.
class WindowExportTest : public QObject {
    Q_OBJECT

  private slots:
    void vendorBoxCompletesTyping_data();
    void vendorBoxCompletesTyping();
    void backspaceClearsTheChoiceAndTheButtons();
    void strayKeyChangesNothing();
    void generatesOneRecordPerPicture();
    void generationMakesNothingWhileAPictureIsMissing();
    void generationRunsAgain();
    void generationAsksBeforeItDropsEdits();
    void exportsInTheFormTheNameChooses_data();
    void exportsInTheFormTheNameChooses();
    void exportBeforeGenerationSaysSo();
    void exportAsksBeforeReplacing();
    void exportProposesTheChartsAndTheVendorsName();
    void exportAsksWhenTheBoxNamesAnotherVendor_data();
    void exportAsksWhenTheBoxNamesAnotherVendor();
    void exportAsksWhenTheChartChangedSince_data();
    void exportAsksWhenTheChartChangedSince();
    void exportsTheChartAsTheBoxShowsIt_data();
    void exportsTheChartAsTheBoxShowsIt();
    void longWorkCanBeCancelled_data();
    void longWorkCanBeCancelled();
    void everyActionWhileGenerateRunsLeavesItsResult();
    void systemDialogAsksBeforeReplacing();
    void closingAsksAboutAnUnexportedSet_data();
    void closingAsksAboutAnUnexportedSet();
    void boundEdits_data();
    void boundEdits();
    void typingIntoAnEmptySetInsertsARecord();
    void editsAreInactiveBeforeTheSetOpens();
};

// The box is reached with Tab, which selects its text, or its text is clicked at its end after
// a choice; keys go where the focus is.
void WindowExportTest::vendorBoxCompletesTyping_data() {
    // Rows with this true start from a chosen "Goog;" with the cursor behind it; the others start
    // with the whole text selected, so that the first key replaces it.
    QTest::addColumn<bool>("afterAChoice");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    // The part the box filled in stays selected, so that the next key overwrites it. For "tw" the
    // text is "Twtr;" and "tr;" is selected: the two typed letters stand, and the three characters
    // after them are the proposal.
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("firstPicture");  // of the records Generate then makes, if any
    QTest::newRow("g") << false << "g" << 1 << "Goog;"
                       << "oog;"
                       << "g1.png";
    QTest::newRow("a") << false << "a" << 0 << "Appl;"
                       << "ppl;"
                       << "a1.png";
    QTest::newRow("tw") << false << "tw" << 4 << "Twtr;"
                        << "tr;"
                        << "";
    // Case is ignored in the match, and the text takes the item's own spelling: "SA" becomes
    // "Sams;", with "ms;" selected.
    QTest::newRow("upper case") << false << "SA" << 6 << "Sams;"
                                << "ms;"
                                << "";
    QTest::newRow("j then o") << false << "jo" << 5 << "Joy;"
                              << "y;"
                              << "";
    // Index -1 means that no vendor is chosen. The typed text stays as it is, nothing is selected,
    // and the test expects Generate and Export to be disabled.
    QTest::newRow("no item begins so") << false << "x" << -1 << "x"
                                       << ""
                                       << "";
    // "Goog;a" begins no item, yet "a" alone does, so the key starts a new choice in place of the
    // old text. The row with "x" below shows the other case: a letter that begins no item stays
    // behind the old text, as "Goog;x", and the choice is lost.
    QTest::newRow("a letter after Goog;") << true << "a" << 0 << "Appl;"
                                          << "ppl;"
                                          << "a1.png";
    QTest::newRow("its own letter after Goog;") << true << "g" << 1 << "Goog;"
                                                << "oog;"
                                                << "g1.png";
    QTest::newRow("a stray key after Goog;") << true << "x" << -1 << "Goog;x"
                                             << ""
                                             << "";
}

void WindowExportTest::vendorBoxCompletesTyping() {
    QFETCH(bool, afterAChoice);
    QFETCH(QString, typed);
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(QString, firstPicture);
    ExportWindow window;
    QLineEdit* edit = window.vendorBox()->lineEdit();
    if (afterAChoice) {
        window.chooseVendor(1);
        // Two pixels from the right edge lies behind the end of the short text, so the click puts
        // the cursor there and selects nothing. The check after it makes sure of this, as a
        // selected text would be replaced by the first key and the row would test the other case.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 2, edit->height() / 2));
        QVERIFY(!edit->hasSelectedText());
    } else {
        // The button stands just before the vendor box in the tab order, so one Tab reaches the
        // box. If that order changes, the comparison of the selected text fails here, before a key
        // is typed into some other widget.
        window.child<QPushButton>("reopenButton")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(edit->selectedText(), edit->text());
    }
    QTest::keyClicks(QApplication::focusWidget(), typed);
    QCOMPARE(window.vendorBox()->currentIndex(), index);
    QCOMPARE(edit->text(), text);
    QCOMPARE(edit->selectedText(), selected);
    // The two buttons follow the choice and not the text: "Goog;x" still contains a vendor's name,
    // but its index is -1 and both must be off.
    QCOMPARE(window.child<QPushButton>("generateButton")->isEnabled(), index >= 0);
    QCOMPARE(window.child<QPushButton>("exportButton")->isEnabled(), index >= 0);
    // Rows without a picture name end here: either no vendor is chosen, or it is one for which the
    // chart has no pictures.
    if (firstPicture.isEmpty()) return;
    // Generate takes the chosen vendor's pictures.
    window.click("generateButton");
    QVERIFY(window.errors.take().isEmpty());
    // Row 1 has a picture for both vendors, so the first record tells which column was read: 2
    // pixels high for Goog, 5 for Appl. The bytes are compared whole, so a picture must go into
    // the record just as it is on disk.
    QCOMPARE(window.form.session().exportSet().storedRecords().front()[imageField].bytes(),
             pictureNamed(firstPicture));
}

// Backspace leaves a text that names no vendor: Generate and Export wait for one.
void WindowExportTest::backspaceClearsTheChoiceAndTheButtons() {
    ExportWindow window;
    window.child<QPushButton>("reopenButton")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G);
    // After "G" the box shows "Goog;" with "oog;" selected. Backspace removes that selection and
    // must not complete the text again, or the proposal could not be got rid of.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QCOMPARE(window.vendorBox()->currentIndex(), -1);
    QCOMPARE(window.vendorBox()->lineEdit()->text(), QStringLiteral("G"));
    QVERIFY(!window.child<QPushButton>("generateButton")->isEnabled());
    QVERIFY(!window.child<QPushButton>("exportButton")->isEnabled());
}

// After a Generate and an Export, a key typed into the vendor box by mistake disables Generate
// and Export: no record is lost, and the saved file stays as it was.
void WindowExportTest::strayKeyChangesNothing() {
    ExportWindow window;
    window.chooseVendor(1);
    window.click("generateButton");
    window.clickChoosing("exportButton", window.workspace.path("saved.xml"));
    // Kept to compare with at the end: a second export, even of the same records to the same
    // place, must not have changed a byte.
    const QByteArray saved = testing::readFile(window.workspace.path("saved.xml"));
    QLineEdit* edit = window.vendorBox()->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 2, edit->height() / 2));
    // "Goog;;" matches no item, so the index goes to -1 and both buttons go off, although the set
    // from before is still there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Semicolon);
    QCOMPARE(edit->text(), QStringLiteral("Goog;;"));
    // Both clicks land on disabled buttons. No dialog answer is queued for the export and no error
    // may come of it, and the numbers and the file are then checked to be as before.
    window.click("generateButton");
    window.click("exportButton");
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(window.numbers(), (QList<int>{1, 2, 4}));
    QCOMPARE(testing::readFile(window.workspace.path("saved.xml")), saved);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);  // names Goog again
    QVERIFY(window.child<QPushButton>("exportButton")->isEnabled());
}

void WindowExportTest::generatesOneRecordPerPicture() {
    ExportWindow window;
    window.chooseVendor(1);
    window.click("generateButton");
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(window.numbers(), (QList<int>{1, 2, 4}));
    // Index 1 is row 2, whose code is a sequence of three code points. It must arrive as one field
    // with its spaces, not cut at the first.
    const Record& clouds = window.form.session().exportSet().storedRecords()[1];
    QCOMPARE(clouds[codeField].bytes(), QByteArray("U+1F636 U+200D U+1F32B"));
    QCOMPARE(clouds[imageField].bytes(), pictureNamed("g2.png"));
    // The comparison starts at the split's line and leaves out the two logged before it. A row
    // without a picture is no error: it is counted and named by its number, here 3, and the run
    // still ends with "done".
    QCOMPARE(window.logLines().mid(2),
             (QStringList{"Split 4 rows; the first line is the captions, and the last line, "
                          "\"footer\", is never a row",
                          "Generating the Goog records of 4 rows\u2026",
                          "Goog: 3 records, 1 row without a picture: 3", "done"}));
    // The edits follow the records and end on the last one.
    QCOMPARE(window.edit("exportNoEdit")->text(), QStringLiteral("4"));
    QCOMPARE(window.edit("exportCodeEdit")->text(), QStringLiteral("U+1F601"));
    QCOMPARE(window.edit("exportNameEdit")->text(), QStringLiteral("beaming face"));
}

// A picture that cannot be embedded changes nothing: the set made before stays as it was.
void WindowExportTest::generationMakesNothingWhileAPictureIsMissing() {
    ExportWindow window;
    // An Appl set comes first because its four records differ from the three that Goog would give.
    // If the failed run had touched the set, the numbers would tell.
    window.chooseVendor(0);
    window.click("generateButton");
    // Two kinds of failure at once, a file that is gone and one that cannot be read as a picture.
    // The check must go on after the first and report both, while g1.png, which is good, must not
    // lead to a set with one record.
    QFile::remove(window.workspace.path("pics/g2.png"));
    window.workspace.write("pics/g4.png", "not a picture");
    window.chooseVendor(1);
    window.click("generateButton");
    QCOMPARE(window.errors.take(),
             QStringList{"Goog: nothing was generated, and the record set is as it was: the 2 "
                         "pictures listed in the log cannot be embedded."});
    QCOMPARE(window.numbers(), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(window.logLines().mid(7, 2),
             (QStringList{"Row 2, Goog, \"g2.png\": missing file",
                          "Row 4, Goog, \"g4.png\": not a picture: The file being read is not a "
                          "valid \"Portable Network Graphics\" image because it contains an "
                          "invalid header. This file may be corrupted, try obtaining it again"}));
}

// A retry after the folder is mended, and another vendor, need no restart: each run starts from
// an empty set, and the edits follow.
void WindowExportTest::generationRunsAgain() {
    ExportWindow window;
    // Renamed and not removed, so that the same bytes can be put back and the same vendor tried
    // again in the same window.
    QFile::rename(window.workspace.path("pics/g2.png"), window.workspace.path("pics/g2.bak"));
    window.chooseVendor(1);
    window.click("generateButton");
    // Taking the errors also empties the list, so the later checks see just what the next runs
    // report.
    QCOMPARE(window.errors.take().size(), 1);
    QFile::rename(window.workspace.path("pics/g2.bak"), window.workspace.path("pics/g2.png"));
    window.click("generateButton");
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(window.numbers(), (QList<int>{1, 2, 4}));
    window.chooseVendor(0);
    window.click("generateButton");
    QVERIFY(window.errors.take().isEmpty());
    // Four records and not seven: the Appl run replaces the three Goog ones and does not add to
    // them.
    QCOMPARE(window.numbers(), (QList<int>{1, 2, 3, 4}));
    // Row 3 has a picture for Appl alone, so this record cannot be left over from the Goog run.
    QCOMPARE(window.form.session().exportSet().storedRecords()[2][imageField].bytes(),
             pictureNamed("a3.png"));
    QCOMPARE(window.edit("exportCodeEdit")->text(), QStringLiteral("U+1F601"));
    // The failed run leaves its opening line and the line for the bad picture, but no "done". The
    // whole rest of the log is compared, so a line too many fails as well as one too few.
    QCOMPARE(window.logLines().mid(3),
             (QStringList{"Generating the Goog records of 4 rows\u2026",
                          "Row 2, Goog, \"g2.png\": missing file",
                          "Generating the Goog records of 4 rows\u2026",
                          "Goog: 3 records, 1 row without a picture: 3", "done",
                          "Generating the Appl records of 4 rows\u2026",
                          "Appl: 4 records, no rows without a picture", "done"}));
}

// A set edited by hand is the user's work: a new generation asks before it drops the edits, and
// asks nothing once an Export saved them.
void WindowExportTest::generationAsksBeforeItDropsEdits() {
    ExportWindow window;
    window.chooseVendor(1);
    window.click("generateButton");
    window.click("generateButton");  // nothing edited yet: no question
    appendTo(window.edit("exportNameEdit"), QStringLiteral(" edited"));
    // Return writes the typed text into the field. The text read from the set below therefore
    // already ends in " edited", though the record itself is still being edited.
    QTest::keyClick(window.edit("exportNameEdit"), Qt::Key_Return);
    const QString edited = window.form.session().exportSet().fieldText(nameField);
    QVERIFY(edited.endsWith(u" edited"));
    testing::QuestionBoxes questions;
    // One answer for one question. The test later checks that the number of questions asked is
    // still 1, which shows that the Generate after the export asked nothing.
    questions.answers = {QStringLiteral("Cancel")};
    window.click("generateButton");
    QCOMPARE(questions.asked,
             QStringList{"The record set was edited, and no file holds the edits. Generate the "
                         "Goog records anew and lose them?"});
    QCOMPARE(window.form.session().exportSet().fieldText(nameField), edited);
    window.clickChoosing("exportButton", window.workspace.path("edited.xml"));
    window.click("generateButton");
    QCOMPARE(questions.asked.size(), 1);
    // The name comes from the chart again, so the last Generate did run and was not merely silent.
    QVERIFY(!window.form.session().exportSet().fieldText(nameField).endsWith(u" edited"));
    QVERIFY(window.errors.take().isEmpty());
}

void WindowExportTest::exportsInTheFormTheNameChooses_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("xml");
    // A name without an extension gets .xml, so the XML form is the default. An extension that is
    // known, in either case, is left as typed: "EMOJIS.XML" is not turned to lower case.
    QTest::newRow("no extension") << "emojis"
                                  << "emojis.xml" << true;
    QTest::newRow("cds") << "emojis.cds"
                         << "emojis.cds" << false;
    QTest::newRow("upper-case XML") << "EMOJIS.XML"
                                    << "EMOJIS.XML" << true;
}

void WindowExportTest::exportsInTheFormTheNameChooses() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, xml);
    ExportWindow window;
    window.chooseVendor(1);
    window.click("generateButton");
    window.clickChoosing("exportButton", window.workspace.path(typed));
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(window.dialogs.saveFilters, (QStringList{"XML form (*.xml)", "Binary form (*.cds)"}));
    const QByteArray bytes = testing::readFile(window.workspace.path(written));
    // The form is judged by the file's first bytes and not by its name, so a binary file saved
    // under an .xml name would fail here.
    QCOMPARE(bytes.startsWith("<?xml"), xml);
    RecordSet viewer = makeViewerSet();
    loadFromFile(viewer, window.workspace.path(written));
    // Whole records are compared after a round trip, pictures included, so a form that loses or
    // alters a field is caught whichever of the two was written.
    QCOMPARE(viewer.storedRecords(), window.form.session().exportSet().storedRecords());
    QCOMPARE(window.logLines().last(),
             QStringLiteral("Saved 3 Goog records to %1").arg(window.workspace.path(written)));
}

// Export before Generate says so before any dialog, and writes nothing.
void WindowExportTest::exportBeforeGenerationSaysSo() {
    ExportWindow window;
    window.chooseVendor(1);
    // This answer is bait: it must still be in the queue at the end. Had the save dialog been
    // asked, it would have taken the answer and left the queue empty.
    window.dialogs.answers.push_back(window.workspace.path("never.xml"));
    window.click("exportButton");
    QCOMPARE(window.errors.take(),
             QStringList{"There is nothing to export yet: generate the record set first."});
    QCOMPARE(window.dialogs.answers.size(), size_t(1));
    QVERIFY(!QFile::exists(window.workspace.path("never.xml")));
}

// Replacing a file takes a yes to the dialog's question, about the name as completed; a no goes
// back to the dialog, where another name or Cancel follows.
void WindowExportTest::exportAsksBeforeReplacing() {
    ExportWindow window;
    window.chooseVendor(1);
    window.click("generateButton");
    const QString older = window.workspace.write("emojis.xml", "an older file");
    // The first answer is typed without an extension, yet the question names emojis.xml. After the
    // "no" the dialog comes a second time and takes the null answer, which means Cancel.
    window.dialogs.replace = {false};
    window.dialogs.answers = {window.workspace.path("emojis"), QString()};
    window.click("exportButton");
    QCOMPARE(window.dialogs.replaceQuestions, QStringList{older});
    QCOMPARE(testing::readFile(older), QByteArray("an older file"));
    // The last line is still the one Generate wrote, so the cancelled export logged nothing.
    QCOMPARE(window.logLines().last(), QStringLiteral("done"));
    // The same name is given twice: the first time replacing it is refused, the second time
    // allowed. The older file must then hold the XML form.
    window.dialogs.replace = {false, true};
    window.dialogs.answers = {older, older};
    window.click("exportButton");
    QVERIFY(window.errors.take().isEmpty());
    QVERIFY(testing::readFile(older).startsWith("<?xml"));
    QCOMPARE(window.logLines().last(), QStringLiteral("Saved 3 Goog records to %1").arg(older));
}

// The dialog proposes a file named for the set's chart and vendor, beside the chart at first and
// then in the folder the dialog was last used in; a set of another vendor is not proposed the
// file saved before.
void WindowExportTest::exportProposesTheChartsAndTheVendorsName() {
    ExportWindow window;
    window.chooseVendor(1);
    window.click("generateButton");
    // A null answer cancels the dialog, but the path it was opened with has been recorded by then,
    // and that path is what this test is about.
    window.dialogs.answers = {QString()};
    window.click("exportButton");
    QCOMPARE(window.dialogs.initialPaths.last(), window.workspace.path("chart-Goog.xml"));
    const QString saved = window.workspace.path("sets/saved.xml");
    QVERIFY(QDir().mkpath(window.workspace.path("sets")));
    window.clickChoosing("exportButton", saved);
    QVERIFY(QFile::exists(saved));
    window.chooseVendor(0);
    window.click("generateButton");
    window.dialogs.answers = {QString()};
    window.click("exportButton");
    // The folder comes from the last save and the name from the set: sets/saved.xml leads to
    // sets/chart-Appl.xml, not to saved.xml again, which would offer to overwrite the Goog
    // records.
    QCOMPARE(window.dialogs.initialPaths.last(), window.workspace.path("sets/chart-Appl.xml"));
    // The set is named for the chart it was made from, not for one opened since.
    window.clickChoosing("openChartButton", window.workspace.write("other.csv", exportChart()));
    testing::QuestionBoxes questions;
    // Opening other.csv makes the set older than the chart, so Export asks first. The answer goes
    // on with the set as it is, and the proposal must still say "chart" and not "other".
    questions.answers = {QStringLiteral("Export the Appl records")};
    window.dialogs.answers = {QString()};
    window.click("exportButton");
    QCOMPARE(questions.asked.size(), 1);
    QCOMPARE(window.dialogs.initialPaths.last(), window.workspace.path("sets/chart-Appl.xml"));
    QVERIFY(window.errors.take().isEmpty());
}

// After a Goog generation the box is switched to Appl: Export saves nothing without a word; the
// user chooses the Goog set as it is, or an Appl set made first.
void WindowExportTest::exportAsksWhenTheBoxNamesAnotherVendor_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QList<int>>("saved");  // the numbers of the records saved; none: no file
    QTest::addColumn<QString>("logged");
    QTest::newRow("the Goog records")
        << "Export the Goog records" << QList<int>{1, 2, 4} << "Saved 3 Goog records to %1";
    QTest::newRow("generate for Appl")
        << "Generate for Appl first" << QList<int>{1, 2, 3, 4} << "Saved 4 Appl records to %1";
    // An empty list stands for no file. The log's last line is then the "done" of the Goog run, as
    // the cancelled export adds none.
    QTest::newRow("cancel") << "Cancel" << QList<int>{} << "done";
}

void WindowExportTest::exportAsksWhenTheBoxNamesAnotherVendor() {
    QFETCH(QString, answer);
    QFETCH(QList<int>, saved);
    QFETCH(QString, logged);
    ExportWindow window;
    window.chooseVendor(1);
    window.click("generateButton");
    window.chooseVendor(0);
    testing::QuestionBoxes questions;
    questions.answers.push_back(answer);
    const QString file = window.workspace.path("emojis.xml");
    // Queued just for the rows in which the save dialog is expected; Cancel must end the export
    // before the dialog comes up.
    if (!saved.isEmpty()) window.dialogs.answers.push_back(file);
    window.click("exportButton");
    QCOMPARE(questions.asked,
             QStringList{"The record set holds the Goog records, but the vendor box names Appl."});
    QVERIFY(window.errors.take().isEmpty());
    // The "done" row has no %1, and calling arg() on a text without a place marker makes Qt print
    // a warning, so it is compared as it is.
    QCOMPARE(window.logLines().last(), saved.isEmpty() ? logged : logged.arg(file));
    QCOMPARE(QFile::exists(file), !saved.isEmpty());
    if (saved.isEmpty()) return;
    QCOMPARE(ExportWindow::savedNumbers(file), saved);
    RecordSet reloaded(QStringLiteral("Reloaded"), {});
    loadFromFile(reloaded, file);
    // Three numbers belong to the Goog set and four to the Appl set. The first picture confirms it
    // from the contents: numbers alone would not show whose pictures the file holds.
    const QString firstPicture = saved.size() == 3 ? "g1.png" : "a1.png";
    QCOMPARE(reloaded.storedRecords().front()[imageField].bytes(), pictureNamed(firstPicture));
}

// A set made before the chart was opened again is not saved as the chart's without a word.
void WindowExportTest::exportAsksWhenTheChartChangedSince_data() {
    // Each row carries the change as a function to be run between Generate and Export. The box
    // goes on naming Goog throughout, so the question asked must be about the chart and not about
    // the vendor.
    QTest::addColumn<std::function<void(ExportWindow&)>>("change");
    QTest::addColumn<QString>("reason");
    QTest::newRow("opened again") << std::function<void(ExportWindow&)>([](ExportWindow& window) {
        // The very same text is opened again. Opening counts as a change even if no cell differs.
        window.openChart(exportChart());
    }) << "a chart was opened or split since";
    QTest::newRow("another picture folder")
        << std::function<void(ExportWindow&)>([](ExportWindow& window) {
               // The file is written first so that the folder exists when it is chosen. The chart
               // stays as split; a different folder is enough to make the set out of date.
               window.workspace.write("other/a.png", testing::rgbPng());
               window.clickChoosing("pictureFolderButton", window.workspace.path("other/a.png"));
           })
        << "another picture folder was chosen since";
    QTest::newRow("a vendor cell edited")
        << std::function<void(ExportWindow&)>(
               [](ExportWindow& window) { window.form.session().grid().setCell(3, 1, u"g2.png"); })
        << "cells that go into its records were changed since";
    QTest::newRow("a code cell edited")
        << std::function<void(ExportWindow&)>(
               [](ExportWindow& window) { window.form.session().grid().setCell(1, 2, u"U+1F636"); })
        << "cells that go into its records were changed since";
    QTest::newRow("a name cell edited")
        << std::function<void(ExportWindow&)>(
               [](ExportWindow& window) { window.form.session().grid().setCell(9, 4, u"beaming"); })
        << "cells that go into its records were changed since";
}

void WindowExportTest::exportAsksWhenTheChartChangedSince() {
    QFETCH(std::function<void(ExportWindow&)>, change);
    QFETCH(QString, reason);
    ExportWindow window;
    window.chooseVendor(1);
    window.click("generateButton");
    // Must come after Generate: the same change made before it would simply go into the set, and
    // Export would have nothing to ask.
    change(window);
    testing::QuestionBoxes questions;
    questions.answers = {"Cancel"};
    window.click("exportButton");
    QCOMPARE(questions.asked,
             QStringList{QStringLiteral("The record set holds the Goog records as made before: %1.")
                             .arg(reason)});
    QVERIFY(window.dialogs.answers.empty());
    QVERIFY(window.errors.take().isEmpty());
}

// A chart pasted into the empty box, or an opened chart edited in the box, is split, generated
// and exported as the box shows it: every row it holds, and none it no longer holds.
void WindowExportTest::exportsTheChartAsTheBoxShowsIt_data() {
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QByteArray>("pasted");  // in place of the whole text
    QTest::addColumn<QList<int>>("saved");
    QTest::newRow("pasted into the empty box") << false << exportChart() << QList<int>{1, 2, 4};
    // The text ends without a line break, and "footer" is still taken as the last line and not
    // split. One row remains, so the set made from the opened chart, with three records, must be
    // gone.
    QTest::newRow("edited down to one row")
        << true << QByteArray("h\n1;U+1F600;a1.png;g4.png;;;;;;grinning face\nfooter")
        << QList<int>{1};
    // The new row goes above the footer, since a row put below it would itself become the last
    // line and "footer" would be split. Picture g2.png now serves two rows, 2 and 5, and each gets
    // its record.
    QTest::newRow("a row added above the end")
        << true << exportChart().replace("footer", "5;U+1F60A;a1.png;g2.png;;;;;;smiling\nfooter")
        << QList<int>{1, 2, 4, 5};
}

void WindowExportTest::exportsTheChartAsTheBoxShowsIt() {
    QFETCH(bool, opened);
    QFETCH(QByteArray, pasted);
    QFETCH(QList<int>, saved);
    ExportWindow window(opened);
    if (opened) {  // as it was before the edit
        // Makes a set from the chart as opened, so that the later Generate has older records to
        // replace. No edit is made to it, so that Generate asks nothing.
        window.chooseVendor(1);
        window.click("generateButton");
    }
    auto* memo = window.child<QPlainTextEdit>("chartText");
    memo->setFocus();
    // Selecting all and pasting puts the text in as a user would, in one step and in place of what
    // was there. The text goes by way of the application's clipboard, whose contents are
    // overwritten.
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(pasted));
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    // The box is just text until it is split. Generate works on the split rows, so without this
    // step it would not see what was pasted.
    window.click("splitButton");
    window.chooseVendor(1);
    window.click("generateButton");
    const QString file = window.workspace.path("emojis.xml");
    window.clickChoosing("exportButton", file);
    QVERIFY(window.errors.take().isEmpty());
    QCOMPARE(ExportWindow::savedNumbers(file), saved);
}

// Generate and Load run off the window's thread: meanwhile what would conflict is disabled, and
// Esc or Cancel stops the work with nothing changed. A chart of 3,000 distinct pictures takes
// far longer to check than the keys take to arrive.
void WindowExportTest::longWorkCanBeCancelled_data() {
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("Esc") << true;
    QTest::newRow("Cancel") << false;
}

void WindowExportTest::longWorkCanBeCancelled() {
    QFETCH(bool, byEsc);
    ExportWindow window;
    QByteArray chart = "h\n";
    for (int row = 1; row <= 3000; ++row) {
        const QByteArray name = "many/" + QByteArray::number(row) + ".png";
        window.workspace.write(QString::fromLatin1(name), testing::rgbPng(3, 3));
        chart +=
            QByteArray::number(row) + ";U+" + QByteArray::number(row) + ";" + name + ";;;;;;;n\n";
    }
    window.openChart(chart + "end\n");
    window.chooseVendor(0);
    // Pressed directly and not through window.click(), as the callers of that go on to check a
    // finished result. Here the next line needs the job still running.
    QTest::mouseClick(window.child<QPushButton>("generateButton"), Qt::LeftButton);
    QVERIFY(window.form.isBusy());
    auto* cancel = window.child<QPushButton>("cancelButton");
    QVERIFY(cancel->isVisible());
    if (byEsc)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window.form,
                        Qt::Key_Escape);
    else
        QTest::mouseClick(cancel, Qt::LeftButton);
    // Cancelling is a request that the running work has to notice. The result is looked at after
    // the job has really ended.
    window.settle();
    QVERIFY(window.errors.take().isEmpty());
    // No set was made before in this window, so "nothing was changed" means that the set is still
    // not open. A half-made set would show as active.
    QVERIFY(!window.form.session().exportSet().isActive());
    QCOMPARE(window.logLines().last(),
             QStringLiteral("Cancelled: Generating Appl records; nothing was changed"));
    QVERIFY(!cancel->isVisible());
    QVERIFY(window.child<QWidget>("generateButton")->isEnabled());
}

// While Generate runs, every action a user can reach is tried: every button (its dialogs
// answered with another chart, another folder, a data-packet file), keys in every box and a
// dropped chart. Each either is refused with a message or changes what the window shows, never
// what the running job reads: the set made is exactly the first chart's, and Export then asks,
// as the chart it was made from is no longer the one split.
void WindowExportTest::everyActionWhileGenerateRunsLeavesItsResult() {
    ExportWindow window;
    // Large pictures, each decoded in full to be checked: the job runs for seconds.
    const QByteArray large = testing::rgbPng(3000, 3000);
    QByteArray chart = "h\n";
    const int rows = 12;
    for (int row = 1; row <= rows; ++row) {
        const QByteArray name = QByteArray::number(row) + ".png";
        window.workspace.write(QStringLiteral("many/") + QString::fromLatin1(name), large);
        chart +=
            QByteArray::number(row) + ";U+" + QByteArray::number(row) + ";" + name + ";;;;;;;n\n";
    }
    window.clickChoosing("pictureFolderButton", window.workspace.path("many/1.png"));
    window.openChart(chart + "end\n");
    // One row, with a number, code and name that differ from the first chart's layout of 12, so
    // that a job which read this chart halfway would give another count or a null code.
    const QString other = window.workspace.write("other.csv", "h\n1;U+41;x.png;;;;;;;A\nend\n");
    const QString packet = window.workspace.path("loaded.xml");
    {
        RecordSet set = makeViewerSet();
        // A file with the fields and no records: valid enough to be loaded while the job runs, and
        // adding nothing that could be taken for the job's result.
        set.openFrom(DataPacket{emojiFields(), {}});
        saveToFile(set, packet);
    }
    window.chooseVendor(0);
    QTest::mouseClick(window.child<QPushButton>("generateButton"), Qt::LeftButton);
    QVERIFY(window.form.isBusy());

    testing::QuestionBoxes questions;
    for (QPushButton* button : window.form.findChildren<QPushButton*>()) {
        // Cancel is left out because it would end the job under test, and hidden buttons because a
        // user cannot press them.
        if (button->objectName() == QLatin1String("cancelButton") || !button->isVisible()) continue;
        // Set anew for each button, since a dialog takes answers from the front. The chart comes
        // first, so a dialog that wants a data-packet file may be given the chart and refuse it;
        // that refusal is among the messages accepted below.
        window.dialogs.answers = {other, window.workspace.path("pics/any.png"), packet};
        questions.answers = {QStringLiteral("Cancel")};
        QTest::mouseClick(button, Qt::LeftButton);
        // Lets the event loop run briefly, so that what the click set going, and messages from the
        // job's thread, are handled before the next button.
        QTest::qWait(1);
    }
    for (const char* box : {"chartText", "exportNoEdit", "exportCodeEdit", "exportNameEdit",
                            "viewerCodeEdit", "viewerNameEdit", "sourceGrid", "vendorBox"}) {
        QWidget* widget = window.child<QWidget>(box);
        widget->setFocus();
        // The keys are sent to each widget whether or not it takes them at this moment. "7" suits
        // the number edit and "x" does not, and Return tries to write what was typed.
        QTest::keyClicks(widget, QStringLiteral("7x"));
        QTest::keyClick(widget, Qt::Key_Return);
    }
    // The keys above went into the vendor box as well, so the choice is put back to Appl, which is
    // itself one more change made while the job runs.
    window.chooseVendor(0);
    // No file answer is left over for the drop: the dropped chart brings its own path, and just
    // the question about opening it is to be answered.
    window.dialogs.answers.clear();
    questions.answers = {QStringLiteral("Open")};
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(other)});
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent() returns after the event is handled, so the mime data may live on the stack
        // of this block.
        QApplication::sendEvent(&window.form, &dropped);
    }
    // Without this the test could pass for nothing: actions tried after the end of the job say
    // nothing about what they do to a running one.
    QVERIFY2(window.form.isBusy(), "the job ended before every action was tried");
    window.settle();

    // The refusals said why, and a load ran beside and said what it read; the set is the first
    // chart's, whole.
    for (const QString& text : window.errors.take())
        QVERIFY2(text.contains(QStringLiteral("Wait until")) ||
                     text.contains(QStringLiteral("nothing to export")) ||
                     text.contains(QStringLiteral("Split the chart first")) ||
                     text.contains(QStringLiteral("is not a data-packet file")) ||
                     text.contains(QStringLiteral("Load a record set first")),
                 qPrintable(text));
    // Taken after settle(), when the job has delivered its set. The copy keeps the references into
    // it valid however the session's set may change.
    const std::vector<Record> made = window.form.session().exportSet().storedRecords();
    QCOMPARE(qsizetype(made.size()), qsizetype(rows));
    for (int row = 1; row <= rows; ++row) {
        const Record& record = made[size_t(row - 1)];
        QCOMPARE(record[noField].integer(), row);
        QVERIFY(!record[codeField].isNull());
        QCOMPARE(record[imageField].bytes(), large);
    }
    // The set is whole but belongs to a chart that is no longer the one split, so the session must
    // give a reason, the text that Export's question shows.
    QVERIFY(!window.form.session().exportOutdated().isEmpty());
}

// The system's dialog itself asks, about the name with its extension added.
void WindowExportTest::systemDialogAsksBeforeReplacing() {
    testing::Workspace workspace;
    const QString older = workspace.write("emojis.xml", "an older file");
    QStringList questions;
    bool typed = false;
    // askSaveFile() blocks until the dialog is closed, so the test cannot act after calling it.
    // This timer fires inside the dialogs' own event loops and plays the user: it types the name,
    // answers No, then closes the dialog.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible()) continue;
            if (auto* box = qobject_cast<QMessageBox*>(widget)) {
                questions.append(box->text());
                box->button(QMessageBox::No)->click();  // back to the dialog
            } else if (auto* dialog = qobject_cast<QFileDialog*>(widget)) {
                // A question has been seen, so the dialog is up for the second time, after the No.
                // Rejecting it ends the blocking call below.
                if (!questions.isEmpty()) {
                    dialog->reject();
                    continue;
                }
                // The timer fires every 20 ms and meets the same dialog repeatedly; the name is to
                // be typed and confirmed a single time.
                if (typed) continue;
                typed = true;
                // fileNameEdit is the name that Qt's own widget dialog gives its edit. A native
                // dialog of the platform has no such child, so the test depends on the Qt one
                // being used.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                name->setText(QStringLiteral("emojis"));
                // Pressed from the dialog's own loop, so that this timer runs again while the
                // question is up.
                QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
            }
        }
    });
    answer.start();
    QtFileDialogBackend system;
    const std::optional<QString> chosen = system.askSaveFile(
        nullptr,
        {workspace.path("any"), {{"XML form (*.xml)", "xml"}, {"Binary form (*.cds)", "cds"}}});
    // No file was chosen in the end, and exactly one question was asked on the way. It speaks of
    // emojis.xml although "emojis" was typed, so the extension was added before the check for an
    // existing file.
    QVERIFY(!chosen);
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions.first().contains(u"emojis.xml"), qPrintable(questions.first()));
    QCOMPARE(testing::readFile(older), QByteArray("an older file"));
}

void WindowExportTest::closingAsksAboutAnUnexportedSet_data() {
    QTest::addColumn<bool>("generated");
    QTest::addColumn<bool>("exported");
    QTest::addColumn<QString>("edit");    // an export edit typed into after that, if any
    QTest::addColumn<QString>("typed");   // what is typed at the end of its text
    QTest::addColumn<bool>("enter");      // whether Enter writes it
    QTest::addColumn<QString>("answer");  // empty: no question is expected
    QTest::addColumn<QString>("then");    // the answer to Export's own question, if it asks
    QTest::addColumn<QString>("saveAs");  // what the save dialog is told; null: cancelled
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QStringList>("errors");
    // A null text, which differs from the empty "": in saveAs it means that the save dialog is
    // cancelled. For the columns that are tested with isEmpty() the two are alike.
    const QString none;
    QTest::newRow("nothing generated") << false << false << none << none << false << "" << none
                                       << none << true << false << QStringList();
    QTest::newRow("exported since") << true << true << none << none << false << "" << none << none
                                    << true << false << QStringList();
    QTest::newRow("export") << true << false << none << none << false << "Export" << none
                            << "last.xml" << true << true << QStringList();
    // Cancelling the save dialog also calls off the closing: the records are in no file yet, and
    // the user has not said to discard them.
    QTest::newRow("export, then cancel the dialog")
        << true << false << none << none << false << "Export" << none << none << false << false
        << QStringList();
    QTest::newRow("discard") << true << false << none << none << false << "Discard" << none << none
                             << true << false << QStringList();
    QTest::newRow("cancel") << true << false << none << none << false << "Cancel" << none << none
                            << false << false << QStringList();
    QTest::newRow("edited after the export")
        << true << true << "exportNameEdit"
        << " face" << true << "Export" << none << "last.xml" << true << true << QStringList();
    // Enter was not pressed, so the field does not have the text yet. Closing must still count it
    // as an unsaved change, and the saved file must hold it.
    QTest::newRow("typed after the export, not yet written")
        << true << true << "exportNameEdit"
        << " face" << false << "Export" << none << "last.xml" << true << true << QStringList();
    // The edit shows 4, so the digits make 49999999999, more than an int holds. The text cannot be
    // written to the field: the window says so, asks nothing and stays open, so that the user can
    // mend it.
    QTest::newRow("typed text that does not fit")
        << true << true << "exportNoEdit"
        << "9999999999" << false << "" << none << none << false << false
        << QStringList{"'49999999999' is not a valid integer value for field 'No'"};
    // The set was made for Goog and the box names Appl: Export asks, the user has it generated
    // for Appl first and saved; the window then closes, as the user asked.
    QTest::newRow("export after generating again")
        << true << false << none << none << false << "Export"
        << "Generate for Appl first"
        << "last.xml" << true << true << QStringList();
}

void WindowExportTest::closingAsksAboutAnUnexportedSet() {
    QFETCH(bool, generated);
    QFETCH(bool, exported);
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QString, answer);
    QFETCH(QString, then);
    QFETCH(QString, saveAs);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    QFETCH(QStringList, errors);
    ExportWindow window;
    window.chooseVendor(1);
    if (generated) window.click("generateButton");
    if (exported) window.clickChoosing("exportButton", window.workspace.path("first.xml"));
    if (!edit.isEmpty()) {
        QLineEdit* control = window.edit(edit.toLatin1().constData());
        appendTo(control, typed);
        if (enter) QTest::keyClick(control, Qt::Key_Return);
    }
    // A save dialog is expected after the answer Export and in no other case, so just then is
    // something queued for it.
    if (answer == "Export")
        window.dialogs.answers.push_back(saveAs.isNull() ? QString()
                                                         : window.workspace.path(saveAs));
    testing::QuestionBoxes questions;
    if (!answer.isEmpty()) questions.answers.push_back(answer);
    // The box is switched to Appl after the Goog set was made, which makes Export ask a question
    // of its own. Its answer must stand second in the queue, as closing asks first.
    if (!then.isEmpty()) {
        window.chooseVendor(0);
        questions.answers.push_back(then);
    }
    window.form.close();
    window.settle();
    // A save through the question closes the window once it has ended.
    QTRY_COMPARE(window.form.isVisible(), !closes);
    // One question for closing and one more if the box names another vendor: 0, 1 or 2 in all.
    QCOMPARE(questions.asked.size(), (answer.isEmpty() ? 0 : 1) + (then.isEmpty() ? 0 : 1));
    QCOMPARE(QFile::exists(window.workspace.path("last.xml")), saved);
    QCOMPARE(window.errors.take(), errors);
    if (saved && !edit.isEmpty()) {
        RecordSet reloaded(QStringLiteral("Reloaded"), {});
        loadFromFile(reloaded, window.workspace.path("last.xml"));
        // fieldText() reads the current record, and the edited one is the last, row 4. Its name
        // "beaming face" with " face" added gives "beaming face face".
        reloaded.last();
        QCOMPARE(reloaded.fieldText(nameField), QStringLiteral("beaming face face"));
    }
}

// Each script runs on the export set after a Goog generation (records 1, 2, 4; the edits show
// record 4), then the state, the current record's values and the errors are checked.
void WindowExportTest::boundEdits_data() {
    // The columns no and code tell what the field holds, and codeText what the edit shows. The two
    // can differ while something typed is not yet written.
    QTest::addColumn<std::function<void(ExportWindow&)>>("script");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("no");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("codeText");
    QTest::addColumn<QStringList>("errors");
    using Script = std::function<void(ExportWindow&)>;
    const int browse = int(RecordSetState::Browse), edit = int(RecordSetState::Edit);
    // One key puts the set into the Edit state, but the field keeps "U+1F601" until Enter or a
    // change of focus writes the text.
    QTest::newRow("typing starts editing")
        << Script([](ExportWindow& w) { appendTo(w.edit("exportCodeEdit"), "X"); }) << edit << "4"
        << "U+1F601"
        << "U+1F601X" << QStringList();
    QTest::newRow("Enter writes the field") << Script([](ExportWindow& w) {
        appendTo(w.edit("exportCodeEdit"), "X");
        QTest::keyClick(w.edit("exportCodeEdit"), Qt::Key_Return);
    }) << edit << "4"
                                            << "U+1F601X"
                                            << "U+1F601X" << QStringList();
    // Esc undoes the text and not the state: the record stays in Edit although nothing in it
    // differs. The last row below shows how such a record ends.
    QTest::newRow("Esc puts the field's text back") << Script([](ExportWindow& w) {
        appendTo(w.edit("exportCodeEdit"), "X");
        QTest::keyClick(w.edit("exportCodeEdit"), Qt::Key_Escape);
    }) << edit << "4"
                                                    << "U+1F601"
                                                    << "U+1F601" << QStringList();
    // Tried in two ways: the name edit loses the focus to a call of setFocus(), the code edit to
    // the Tab key. The columns show the second one, as its text is in the field without Enter.
    QTest::newRow("leaving the edit writes the field") << Script([](ExportWindow& w) {
        appendTo(w.edit("exportNameEdit"), "!");
        w.edit("exportCodeEdit")->setFocus();
        appendTo(w.edit("exportCodeEdit"), "Y");
        QTest::keyClick(w.edit("exportCodeEdit"), Qt::Key_Tab);
    }) << edit << "4"
                                                       << "U+1F601Y"
                                                       << "U+1F601Y" << QStringList();
    // The code has 7 characters and 125 are added, 132 in all. The field takes 128, so 121 of the
    // added ones remain, and the edit is brought to the same text with no error.
    QTest::newRow("the field is cut to its width")
        << Script([](ExportWindow& w) {
               appendTo(w.edit("exportCodeEdit"), QString(125, u'x'));
               QTest::keyClick(w.edit("exportCodeEdit"), Qt::Key_Return);
           })
        << edit << "4"
        << "U+1F601" + QString(121, u'x') << "U+1F601" + QString(121, u'x') << QStringList();
    // The letters are dropped as they are typed, while digits and the sign pass: "a-1b2" in place
    // of the selected text leaves "-12".
    QTest::newRow("the number edit drops other keys") << Script([](ExportWindow& w) {
        w.edit("exportNoEdit")->selectAll();
        typeInto(w.edit("exportNoEdit"), "a-1b2");
        QTest::keyClick(w.edit("exportNoEdit"), Qt::Key_Return);
    }) << edit << "-12"
                                                      << "U+1F601"
                                                      << "U+1F601" << QStringList();
    // A plus sign is let through by the edit, so "4+" comes as far as the field and is refused
    // there. The field keeps 4, and the record stays in Edit.
    QTest::newRow("a number that is not one")
        << Script([](ExportWindow& w) {
               appendTo(w.edit("exportNoEdit"), "+");
               QTest::keyClick(w.edit("exportNoEdit"), Qt::Key_Return);
           })
        << edit << "4"
        << "U+1F601"
        << "U+1F601" << QStringList{"'4+' is not a valid integer value for field 'No'"};
    QTest::newRow("an empty number is null") << Script([](ExportWindow& w) {
        appendTo(w.edit("exportNoEdit"), QString());
        QTest::keyClick(w.edit("exportNoEdit"), Qt::Key_Backspace);
        QTest::keyClick(w.edit("exportNoEdit"), Qt::Key_Return);
    }) << edit << ""
                                             << "U+1F601"
                                             << "U+1F601" << QStringList();
    // Export ends the editing itself: it writes the edit's text to the field and posts the record,
    // so the set is back in Browse and "Z" is kept without Enter.
    QTest::newRow("export posts the change") << Script([](ExportWindow& w) {
        appendTo(w.edit("exportCodeEdit"), "Z");
        w.clickChoosing("exportButton", w.workspace.path("out.cds"));
    }) << browse << "4"
                                             << "U+1F601Z"
                                             << "U+1F601Z" << QStringList();
    QTest::newRow("an unchanged record is dropped, not posted") << Script([](ExportWindow& w) {
        appendTo(w.edit("exportCodeEdit"), "Z");
        QTest::keyClick(w.edit("exportCodeEdit"), Qt::Key_Escape);
        w.clickChoosing("exportButton", w.workspace.path("out.cds"));
    }) << browse << "4"
                                                                << "U+1F601"
                                                                << "U+1F601" << QStringList();
}

void WindowExportTest::boundEdits() {
    QFETCH(std::function<void(ExportWindow&)>, script);
    QFETCH(int, state);
    QFETCH(QString, no);
    QFETCH(QString, code);
    QFETCH(QString, codeText);
    QFETCH(QStringList, errors);
    ExportWindow window;
    window.chooseVendor(1);
    window.click("generateButton");
    script(window);
    // The set is looked at after the script has run. The row count at the end holds for every
    // script: editing, exporting or giving up a change must neither add a record nor lose one.
    const RecordSet& set = window.form.session().exportSet();
    QCOMPARE(window.errors.take(), errors);
    QCOMPARE(int(set.state()), state);
    QCOMPARE(set.fieldText(noField), no);
    QCOMPARE(set.fieldText(codeField), code);
    QCOMPARE(window.edit("exportCodeEdit")->text(), codeText);
    QCOMPARE(set.rowCount(), 3);
}

void WindowExportTest::typingIntoAnEmptySetInsertsARecord() {
    WindowFixture window;
    // Each picture cell is "-", so the single row gives no record for whichever vendor. Generate
    // still opens the set, which leaves it active and empty, the state this test needs.
    const QString chart = window.openChart("h\n1;c;-;-;-;-;-;-;-;n\nfooter\n");
    // The chart's own path is given as the answer, as its folder will do: no picture is looked up
    // in it.
    window.clickChoosing("pictureFolderButton", chart);
    window.child<QComboBox>("vendorBox")->setCurrentIndex(0);
    window.click("generateButton");
    QCOMPARE(window.form.session().exportSet().rowCount(), 0);
    auto* code = window.child<QLineEdit>("exportCodeEdit");
    typeInto(code, "new");
    // With no record to edit, the first key starts a new one. The typed text stays in the edit and
    // is not wiped by the change to the new, empty record.
    QCOMPARE(window.form.session().exportSet().state(), RecordSetState::Insert);
    QCOMPARE(code->text(), QStringLiteral("new"));
    QTest::keyClick(code, Qt::Key_Return);
    window.clickChoosing("exportButton", window.workspace.path("one.xml"));
    // Return wrote the field, and the export posted the record, so it now counts as a row. Nothing
    // was typed for the number, which therefore stays null and does not become 0.
    QCOMPARE(window.form.session().exportSet().rowCount(), 1);
    QCOMPARE(window.form.session().exportSet().fieldText(codeField), QStringLiteral("new"));
    QVERIFY(window.form.session().exportSet().fieldValue(noField).isNull());
}

void WindowExportTest::editsAreInactiveBeforeTheSetOpens() {
    WindowFixture window;
    auto* code = window.child<QLineEdit>("exportCodeEdit");
    // Before a Generate the set is not open, so the edit has no record behind it. It keeps what is
    // typed like a plain edit, and Return neither opens the set nor reports an error.
    typeInto(code, "free");
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(code->text(), QStringLiteral("free"));
    QVERIFY(!window.form.session().exportSet().isActive());
    QVERIFY(window.errors.take().isEmpty());
}

// Gives the tests a QApplication, which the widgets need. The moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(WindowExportTest)
#include "tst_window_export.moc"
