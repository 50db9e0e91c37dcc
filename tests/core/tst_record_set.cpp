// The record-set engine: states, refusals, editing, order and opening from a packet.

#include "core/emoji_fields.h"
#include "core/error.h"
#include "core/record_set.h"
#include "fixtures.h"

#include <QTest>

using namespace zephrane;
using testing::failureOf;
using testing::field;

namespace {

// Drives a RecordSet through its public calls and compares row order, state, stored values and
// error texts with what is expected. Most tests build a fresh set, open it with create() or
// openFrom(), change it through insert or edit followed by post, cancel or a move, and then read
// the rows back. Nothing is shared between tests, so they do not depend on run order. Refusals are
// compared as text, with an empty string standing for success. The helpers here read the number
// column, append a numbered record, build packets and count observer calls.
QList<int> numbersOf(const RecordSet& set) {
    QList<int> numbers;
    for (int row = 0; row < set.rowCount(); ++row) {
        const Value& value = set.valueAt(row, noField);
        // A row whose number is not an integer shows up as -1 instead of being skipped, so the
        // list keeps one entry per row and a stray blank record makes a comparison fail.
        numbers.append(value.isInteger() ? value.integer() : -1);
    }
    return numbers;
}

// The set must be open. The posted record lands at the end wherever the cursor stood, and becomes
// the current row.
void addRecord(RecordSet& set, int number) {
    set.insert();
    set.setFieldInteger(noField, number);
    set.post();
}

// Values in a record follow the order of the fields given here. Records may be left out when only
// the field definitions matter.
DataPacket packetOf(std::vector<FieldDef> fields, std::vector<Record> records = {}) {
    return DataPacket{std::move(fields), std::move(records)};
}

// Counts what the set tells its observers, and can refuse to let it move.
class Listener : public RecordSetObserver {
  public:
    // The listener keeps a reference and unregisters in its destructor, so it must be declared
    // after its set and destroyed before it.
    explicit Listener(RecordSet& set) : set_(set) { set_.addObserver(this); }
    ~Listener() override { set_.removeObserver(this); }
    int updates = 0;
    int currentChanges = 0;
    bool refuse = false;
    void updateRecord() override {
        // Counted before the throw, so a refused update is included in the total.
        ++updates;
        if (refuse) throw Error(QStringLiteral("refused"));
    }
    void currentChanged() override { ++currentChanges; }

  private:
    RecordSet& set_;
};

}  // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data, so the two names
// must stay paired.
class RecordSetTest : public QObject {
    Q_OBJECT

  private slots:
    void refusesWhatItsStateForbids_data();
    void refusesWhatItsStateForbids();
    void keepsRecordsInTheOrderTheyWereAdded();
    void showsARecordBeingInsertedBeforeTheCurrentOne();
    void cancelledInsertLeavesNothing();
    void movingPostsChangedAndDropsUnchanged();
    void anUpdateThatFailsStopsTheMove();
    void convertsText_data();
    void convertsText();
    void nullIsNeitherZeroNorEmpty();
    void opensFromPacketMatchingFieldsByName();
    void refusesPacketsThatDoNotFit_data();
    void refusesPacketsThatDoNotFit();
    void keepsItsDataThroughClose();
    void undeclaredSetTakesThePacketsFields();
};

void RecordSetTest::refusesWhatItsStateForbids_data() {
    QTest::addColumn<bool>("opened");
    QTest::addColumn<std::function<void(RecordSet&)>>("operation");
    QTest::addColumn<QString>("message");
    const QString closed =
        QStringLiteral("Export set: Cannot perform this operation on a closed record set");
    using Op = std::function<void(RecordSet&)>;
    // The lambda is wrapped in Op because a table cell must have exactly the column's type, and a
    // bare lambda has a type of its own.
    QTest::newRow("first on closed") << false << Op([](RecordSet& s) { s.first(); }) << closed;
    QTest::newRow("next on closed") << false << Op([](RecordSet& s) { s.next(); }) << closed;
    QTest::newRow("insert on closed") << false << Op([](RecordSet& s) { s.insert(); }) << closed;
    QTest::newRow("empty on closed") << false << Op([](RecordSet& s) { s.removeAll(); }) << closed;
    // Opening needs data from an earlier create or load, so a set that never had any gives its own
    // message instead of the closed-set one.
    QTest::newRow("open without data")
        << false << Op([](RecordSet& s) { s.open(); })
        << QStringLiteral("Export set: There is nothing to open: nothing was loaded");
    QTest::newRow("create on open")
        << true << Op([](RecordSet& s) { s.create(); })
        << QStringLiteral("Export set: Cannot perform this operation on an open record set");
    // Writing a field needs an insert or edit begun first; being open is not enough.
    QTest::newRow("set a field while browsing")
        << true << Op([](RecordSet& s) { s.setFieldInteger(noField, 1); })
        << QStringLiteral("Export set: No record is being edited");
    QTest::newRow("unknown field") << true << Op([](RecordSet& s) { s.fieldByName(u"Nope"); })
                                   << QStringLiteral("Export set: Field 'Nope' not found");
    // An empty message expects no exception: opening an open set and posting with nothing pending
    // both pass quietly.
    QTest::newRow("open on open") << true << Op([](RecordSet& s) { s.open(); }) << QString();
    QTest::newRow("post while browsing") << true << Op([](RecordSet& s) { s.post(); }) << QString();
}

void RecordSetTest::refusesWhatItsStateForbids() {
    QFETCH(bool, opened);
    QFETCH(std::function<void(RecordSet&)>, operation);
    QFETCH(QString, message);
    RecordSet set = makeExportSet();
    if (opened) set.create();
    QCOMPARE(failureOf([&] { operation(set); }), message);
}

void RecordSetTest::keepsRecordsInTheOrderTheyWereAdded() {
    RecordSet set = makeExportSet();
    set.create();
    for (int number : {1, 2, 4})
        addRecord(set, number);
    QCOMPARE(numbersOf(set), (QList<int>{1, 2, 4}));
    QCOMPARE(set.currentRow(), 2);
    set.first();
    // The cursor is on row 0 here, yet 7 goes to the end and the cursor follows it to row 3.
    addRecord(set, 7);
    QCOMPARE(numbersOf(set), (QList<int>{1, 2, 4, 7}));
    QCOMPARE(set.currentRow(), 3);
}

void RecordSetTest::showsARecordBeingInsertedBeforeTheCurrentOne() {
    RecordSet set = makeExportSet();
    set.create();
    addRecord(set, 1);
    addRecord(set, 2);
    set.first();
    // While pending, the new record takes the current row's place and pushes the others down, so
    // reading rows gives 9, 1, 2. Posting moves it to the end, giving 1, 2, 9. Row numbers taken
    // during an insert are therefore not valid after the post.
    set.insert();
    set.setFieldInteger(noField, 9);
    QCOMPARE(set.state(), RecordSetState::Insert);
    QCOMPARE(set.currentRow(), 0);
    QCOMPARE(numbersOf(set), (QList<int>{9, 1, 2}));
    set.post();
    QCOMPARE(numbersOf(set), (QList<int>{1, 2, 9}));
}

void RecordSetTest::cancelledInsertLeavesNothing() {
    RecordSet set = makeExportSet();
    set.create();
    addRecord(set, 1);
    set.insert();
    set.cancel();
    QCOMPARE(numbersOf(set), (QList<int>{1}));
    QCOMPARE(set.currentRow(), 0);
    // With no rows to return to, cancelling leaves the current row at -1, where the earlier cancel
    // went back to row 0.
    set.removeAll();
    set.insert();
    set.cancel();
    QCOMPARE(set.rowCount(), 0);
    QCOMPARE(set.currentRow(), -1);
}

void RecordSetTest::movingPostsChangedAndDropsUnchanged() {
    RecordSet set = makeExportSet();
    set.create();
    addRecord(set, 1);
    addRecord(set, 2);
    set.first();
    set.edit();
    set.setFieldText(codeField, u"changed");
    set.next();  // posts the change
    QCOMPARE(set.state(), RecordSetState::Browse);
    QCOMPARE(set.valueAt(0, codeField).bytes(), QByteArray("changed"));
    set.insert();  // nothing given: dropped on the move
    set.first();
    QCOMPARE(numbersOf(set), (QList<int>{1, 2}));
    // An edit in which no field was set also ends in Browse when postPending is called.
    set.edit();
    set.postPending();
    QCOMPARE(set.state(), RecordSetState::Browse);
}

void RecordSetTest::anUpdateThatFailsStopsTheMove() {
    RecordSet set = makeExportSet();
    set.create();
    addRecord(set, 1);
    addRecord(set, 2);
    // Attached after the records are added, so both counters start at zero for the moves below.
    // The current row is then 1, the last one posted.
    Listener listener(set);
    set.edit();
    listener.refuse = true;
    // The observer is asked even though no field was set. Its exception reaches the caller of
    // first(), and the set stays on row 1, still in Edit, so the pending record is not lost and
    // the move can be tried again.
    QCOMPARE(failureOf([&] { set.first(); }), QStringLiteral("refused"));
    QCOMPARE(set.currentRow(), 1);
    QCOMPARE(set.state(), RecordSetState::Edit);
    listener.refuse = false;
    set.first();
    QCOMPARE(set.currentRow(), 0);
    QCOMPARE(listener.updates, 2);         // the refused move, then the one that posts
    QCOMPARE(listener.currentChanges, 2);  // the posted record put back, then the move
}

void RecordSetTest::convertsText_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("message");
    // The code field holds code points written out as plain text, so this sequence is ordinary
    // ASCII to the set.
    QTest::newRow("a ZWJ sequence is kept whole")
        << codeField << "U+1F636 U+200D U+1F32B U+FE0F"
        << QByteArray("U+1F636 U+200D U+1F32B U+FE0F") << "";
    QTest::newRow("code cut to 128")
        << codeField << QString(129, u'c') << QByteArray(128, 'c') << "";
    // The limit counts UTF-8 bytes, not characters. U+00E9 takes two bytes, so 65 of them need 130
    // and the 128 allowed hold 64.
    QTest::newRow("whole characters only")
        << codeField << QString(65, QChar(0xE9)) << QString(64, QChar(0xE9)).toUtf8() << "";
    QTest::newRow("name keeps 160")
        << nameField << QString(161, u'n') << QByteArray(160, 'n') << "";
    // The explicit length of 5 carries the NUL and the letters after it into the string; without
    // it the conversion would stop at the NUL and the case would test nothing.
    QTest::newRow("NUL ends the value")
        << nameField << QString::fromUtf16(u"ab\0cd", 5) << QByteArray("ab") << "";
    QTest::newRow("integer") << noField << "42" << QByteArray("42") << "";
    QTest::newRow("signed integer") << noField << "+7" << QByteArray("7") << "";
    // The lowest 32-bit value is accepted, while 2147483648, one above the highest, is refused
    // below.
    QTest::newRow("negative integer")
        << noField << "-2147483648" << QByteArray("-2147483648") << "";
    QTest::newRow("empty integer is null") << noField << "" << QByteArray() << "";
    // The text is refused as a whole; the leading 4 is not taken as the number.
    QTest::newRow("not an integer")
        << noField << "4x" << QByteArray() << "'4x' is not a valid integer value for field 'No'";
    QTest::newRow("too large") << noField << "2147483648" << QByteArray()
                               << "'2147483648' is not a valid integer value for field 'No'";
    QTest::newRow("only a sign") << noField << "-" << QByteArray()
                                 << "'-' is not a valid integer value for field 'No'";
}

void RecordSetTest::convertsText() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    QFETCH(QString, message);
    RecordSet set = makeExportSet();
    set.create();
    set.insert();
    QCOMPARE(failureOf([&] { set.setFieldText(field, text); }), message);
    // Rows that expect a refusal end here, so their stored column is not compared.
    if (!message.isEmpty()) return;
    const Value& value = set.fieldValue(field);
    // Integers are compared as decimal text so that one column serves both kinds of field. A null
    // compares as empty bytes.
    QCOMPARE(value.isInteger() ? QByteArray::number(value.integer()) : value.bytes(), stored);
    QCOMPARE(set.fieldText(field), QString::fromUtf8(stored));
}

void RecordSetTest::nullIsNeitherZeroNorEmpty() {
    RecordSet set = makeExportSet();
    set.create();
    set.insert();
    // Empty text is a real value in a string field, whereas in an integer field it becomes null.
    // The fields left untouched stay null.
    set.setFieldText(codeField, u"");
    set.post();
    QVERIFY(set.fieldValue(noField).isNull());
    QVERIFY(!set.fieldValue(codeField).isNull());
    QVERIFY(set.fieldValue(nameField).isNull());
    QVERIFY(set.readBlob(imageField).isEmpty());
    // Reading a blob from a closed set gives empty bytes and does not throw, unlike moving or
    // inserting.
    set.close();
    QVERIFY(set.readBlob(imageField).isEmpty());
}

void RecordSetTest::opensFromPacketMatchingFieldsByName() {
    RecordSet viewer = makeViewerSet();
    const QByteArray longName(200, 'x');
    // The packet differs from the declared fields in order, in letter case and by one extra field,
    // and it offers a Blob where a Graphic is declared. All of that is accepted, and the extra
    // field is left out.
    viewer.openFrom(
        packetOf({field("image", FieldKind::Blob), field("Extra", FieldKind::Integer),
                  field("NAME", FieldKind::String, 200), field("code", FieldKind::String, 20),
                  field("No", FieldKind::Integer)},
                 {{Value::ofBytes("png"), Value::ofInteger(5), Value::ofBytes(longName),
                   Value::ofBytes("c"), Value::ofInteger(3)}}));
    QVERIFY(viewer.isActive());
    QCOMPARE(viewer.fieldCount(), 4);
    QCOMPARE(viewer.field(nameField).width, 160);  // a wider file keeps the declared width
    QCOMPARE(viewer.field(codeField).width, 20);   // a narrower (older) file gives its own
    QCOMPARE(viewer.currentRow(), 0);
    QCOMPARE(viewer.fieldValue(noField).integer(), 3);
    // Width limits what is written, not what is loaded: 200 bytes survive in a field of width 160.
    QCOMPARE(viewer.fieldValue(nameField).bytes(), longName);  // read whole
    QCOMPARE(viewer.readBlob(imageField), QByteArray("png"));
    QCOMPARE(viewer.findField(u"Extra"), -1);
    viewer.edit();
    // A false result reports that the text was cut, here from 30 characters to the packet's width
    // of 20.
    QVERIFY(!viewer.setFieldText(codeField, QString(30, u'y')));
    QCOMPARE(viewer.fieldValue(codeField).bytes(), QByteArray(20, 'y'));
}

void RecordSetTest::refusesPacketsThatDoNotFit_data() {
    QTest::addColumn<DataPacket>("packet");
    QTest::addColumn<QString>("message");
    // These four definitions fit the viewer set together; each row below drops or changes one of
    // them so that a single mismatch explains the message.
    const FieldDef no = field("No", FieldKind::Integer);
    const FieldDef code = field("Code", FieldKind::String, 20);
    const FieldDef name = field("Name", FieldKind::String, 20);
    const FieldDef image = field("Image", FieldKind::Graphic);
    QTest::newRow("missing field")
        << packetOf({no, code, image}) << "Viewer set: Field 'Name' not found";
    QTest::newRow("wide text") << packetOf(
                                      {no, field("Code", FieldKind::WideString, 20), name, image})
                               << "Viewer set: Type mismatch for field 'Code', expecting: String "
                                  "actual: WideString";
    QTest::newRow("text for a number")
        << packetOf({field("No", FieldKind::String, 5), code, name, image})
        << "Viewer set: Type mismatch for field 'No', expecting: Integer actual: String";
    QTest::newRow("number for a picture")
        << packetOf({no, code, name, field("Image", FieldKind::Integer)})
        << "Viewer set: Type mismatch for field 'Image', expecting: Graphic actual: Integer";
}

void RecordSetTest::refusesPacketsThatDoNotFit() {
    QFETCH(DataPacket, packet);
    QFETCH(QString, message);
    RecordSet viewer = makeViewerSet();
    QCOMPARE(failureOf([&] { viewer.openFrom(packet); }), message);
    // A refused packet must leave the set closed, not open with part of its fields matched.
    QVERIFY(!viewer.isActive());
}

void RecordSetTest::keepsItsDataThroughClose() {
    RecordSet set = makeExportSet();
    set.create();
    addRecord(set, 5);
    set.close();
    // A closed set reports no rows, but the records are kept, and open() brings them back without
    // a new packet.
    QCOMPARE(set.rowCount(), 0);
    set.open();
    QCOMPARE(numbersOf(set), (QList<int>{5}));
}

void RecordSetTest::undeclaredSetTakesThePacketsFields() {
    // With no declared fields there is nothing to match against, so even a WideString is taken as
    // it comes. The second record holds just a null and still counts as a row.
    RecordSet set(QStringLiteral("Packet"), {});
    set.openFrom(packetOf({field("Anything", FieldKind::WideString, 3)},
                          {{Value::ofBytes("abc")}, {Value()}}));
    QCOMPARE(set.fieldCount(), 1);
    QCOMPARE(set.field(0).kind, FieldKind::WideString);
    QCOMPARE(set.rowCount(), 2);
}

// Starts a core application without a GUI, so the tests need no display. The moc include after it
// is needed because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(RecordSetTest)
#include "tst_record_set.moc"
