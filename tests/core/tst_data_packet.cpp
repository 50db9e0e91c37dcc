// The data-packet file in both forms: what is saved loads back unchanged, damaged files are
// refused with a message that says where, and a failed save leaves the old file alone.

#include "core/emoji_fields.h"
#include "core/error.h"
#include "core/job_control.h"
#include "core/record_set.h"
#include "fixtures.h"
#include "packet/binary_packet.h"
#include "packet/packet_file.h"
#include "packet/xml_packet.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/resource.h>
#include <csignal>

using namespace zephrane;
using testing::failureOf;
using testing::field;

namespace {

// One packet form as a pair of functions, so that a test body can run unchanged over both forms
// with the name as its data column.
struct Form {
    QString name;
    std::function<void(QIODevice&, const std::vector<FieldDef>&, const std::vector<Record>&)> write;
    std::function<DataPacket(QByteArrayView, const QString&)> read;
};

// Any name other than "xml" gives the binary form. The readers sit in lambdas to bring them to one
// signature: the XML reader is also called with a piece size or a device, and the binary reader
// takes a device.
Form formNamed(const QString& name) {
    if (name == u"xml") {
        return {name, writeXmlPacket, [](QByteArrayView bytes, const QString& fileName) {
                    return readXmlPacket(bytes, fileName);
                }};
    }
    return {name, writeBinaryPacket, [](QByteArrayView bytes, const QString& fileName) {
                // Wraps the caller's bytes without copying them, so they must stay alive until the
                // read returns, as they do within this call.
                QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
                QBuffer buffer(&data);
                buffer.open(QIODevice::ReadOnly);
                return readBinaryPacket(buffer, fileName);
            }};
}

// The writer's output in memory, with no file and no save logic around it, so tests can compare or
// cut the exact bytes.
QByteArray written(const Form& form, const DataPacket& packet) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    form.write(buffer, packet.fields, packet.records);
    return buffer.data();
}

// The emoji fields as files of the earlier widths declare them.
std::vector<FieldDef> earlierEmojiFields() {
    return {field("No", FieldKind::Integer), field("Code", FieldKind::String, 20),
            field("Name", FieldKind::String, 60), field("Image", FieldKind::Graphic)};
}

// Gives a value that is present even when its bytes are empty, which the tests keep apart from the
// null Value(). A string literal passed here ends at its first NUL; bytes from everyByte keep
// theirs.
Value text(const QByteArray& bytes) {
    return Value::ofBytes(bytes);
}

// Gives 256 * repeat bytes, beginning with a NUL and including the bytes above 127, so a value
// made from it is neither a C string nor valid UTF-8. everyByte(4096) is one megabyte.
QByteArray everyByte(int repeat) {
    QByteArray bytes;
    for (int round = 0; round < repeat; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
    return bytes;
}

// A device that takes `limit` bytes and then refuses.
class FailingDevice : public QIODevice {
  public:
    // Opens itself, since a QIODevice refuses writes until it is open.
    explicit FailingDevice(qint64 limit) : limit_(limit) { open(QIODevice::WriteOnly); }
    qint64 taken = 0;

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    // A write that would cross the limit is refused whole and not counted: with a limit of 10 and
    // 8 bytes taken, a write of 3 fails and taken stays 8. The error string set here is the text
    // the writers are expected to pass on.
    qint64 writeData(const char*, qint64 size) override {
        if (taken + size > limit_) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        taken += size;
        return size;
    }

  private:
    qint64 limit_;
};

// Refuses the set's updates, as a bound edit holding text that does not fit does.
class Refuser : public RecordSetObserver {
  public:
    void updateRecord() override { throw Error(QStringLiteral("refused")); }
};

}  // namespace

// Qt Test calls a slot ending in _data first, to fill the table of rows for the slot of the same
// name without that ending. The tests that touch files make a Workspace of their own, so none
// depends on files left by another.
class DataPacketTest : public QObject {
    Q_OBJECT

  private slots:
    void roundTrips_data();
    void roundTrips();
    void documentedExamplesRoundTrip_data();
    void documentedExamplesRoundTrip();
    void refusesDamage_data();
    void refusesDamage();
    void refusesOtherDocumentsFromTheirStart_data();
    void refusesOtherDocumentsFromTheirStart();
    void refusesEveryCutOfAGoodFile_data();
    void refusesEveryCutOfAGoodFile();
    void reportsADeviceThatFails_data();
    void reportsADeviceThatFails();
    void choosesFormByName_data();
    void choosesFormByName();
    void savesNothingBeforeTheSetIsOpened();
    void postsOrDropsAPendingRecordOnSave();
    void failedSaveLeavesTheOldFile();
    void fullDiskLeavesTheOldFile_data();
    void fullDiskLeavesTheOldFile();
    void cannotCreateNamesTheFile();
    void savesThroughALinkTheUserNamed();
    void loadsIntoTheViewerSet();
    void commitsSeveralFilesAllOrNone_data();
    void commitsSeveralFilesAllOrNone();
    void readsLargeAndTruncatedFiles();
    void failedLoadKeepsTheSet_data();
    void failedLoadKeepsTheSet();
    void aStoppedLoadKeepsTheSet();
};

void DataPacketTest::roundTrips_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<DataPacket>("packet");
    for (const QString& form : {QStringLiteral("xml"), QStringLiteral("binary")}) {
        // Starts a row and fills its first column. The caller streams the packet into the second,
        // so the two parts must follow the order of the columns.
        auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(form), name) << form;
        };
        row("no records") << DataPacket{earlierEmojiFields(), {}};
        // A null, a zero and an empty text are three different things and must come back as such,
        // in both forms.
        row("nulls and empties") << DataPacket{
            earlierEmojiFields(),
            {{Value(), Value(), Value(), Value()},
             {Value::ofInteger(0), text(""), text(""), text("")}}};
        // Values at the edge of what fits: both ends of the 32-bit integer, 20 bytes in Code, 60
        // in Name, a character outside the 16-bit range, and a megabyte of image. The lowest
        // integer is written as a subtraction because 2147483648 alone does not fit an int.
        row("full width and non-ASCII") << DataPacket{
            earlierEmojiFields(),
            {{Value::ofInteger(-2147483647 - 1), text(QByteArray(20, 'c')),
              text(QStringLiteral("caf\u00e9 \U0001F600 \u2116").toUtf8()), text(everyByte(1))},
             {Value::ofInteger(2147483647), text("U+1F600"), text(QByteArray(60, 'n')),
              text(everyByte(4096))}}};
        // An XML reader turns a raw tab or line break inside an attribute into a space, so these
        // come back unchanged only if they are written as character references.
        row("characters XML must escape") << DataPacket{
            earlierEmojiFields(),
            {{Value::ofInteger(1), text("<&>\"'"), text("tab\there\nline\rcr"), text("x")}}};
        // XML 1.0 has no way to hold U+0007, not even as a character reference, and C3 28 is not
        // valid UTF-8. The XML form has to carry such values some other way than as plain text,
        // and still give back the same bytes.
        row("text XML cannot carry") << DataPacket{
            earlierEmojiFields(),
            {{Value::ofInteger(1), text("bell\x07"), text("bad \xC3\x28 utf-8"), Value()}}};
        // Nine fields are one more than a byte has bits, so one bit for each field's null runs
        // over into a second byte.
        DataPacket many{{field("A", FieldKind::Integer), field("B", FieldKind::WideString, 5),
                         field("C", FieldKind::Blob), field("D_9", FieldKind::String, 2),
                         field("E", FieldKind::Integer), field("F", FieldKind::Integer),
                         field("G", FieldKind::Integer), field("H", FieldKind::Integer),
                         field("I", FieldKind::Integer)},
                        {}};
        // The nulls move along by one field from record to record: record 1 has them in fields 2,
        // 5 and 8, record 2 in fields 1, 4 and 7. The texts are record numbers up to "49", which
        // just fit the two bytes of D_9.
        for (int r = 0; r < 50; ++r) {
            Record record;
            for (int f = 0; f < 9; ++f)
                record.push_back((r + f) % 3 == 0   ? Value()
                                 : f == 0 || f >= 4 ? Value::ofInteger(r * f)
                                                    : text(QByteArray::number(r)));
            many.records.push_back(record);
        }
        row("nine fields, nulls across the null map") << many;
        // The widths count different things. Two accented letters are 4 bytes and fill the String
        // of width 4; one accented letter and one emoji are 1 + 2 = 3 UTF-16 units and fill the
        // WideString of width 3, though they take 6 bytes.
        row("texts as wide as their fields: bytes, and UTF-16 units")
            << DataPacket{{field("S", FieldKind::String, 4), field("W", FieldKind::WideString, 3)},
                          {{text("\xC3\xA9\xC3\xA9"), text("\xC3\xA9\xF0\x9F\x98\x80")},
                           {text("abcd"), text("abc")}}};
    }
}

void DataPacketTest::roundTrips() {
    QFETCH(QString, form);
    QFETCH(DataPacket, packet);
    const Form codec = formNamed(form);
    const QByteArray bytes = written(codec, packet);
    const DataPacket back = codec.read(bytes, QStringLiteral("file"));
    QCOMPARE(back.fields, packet.fields);
    // Must come before the loop, which takes its indexes from the original packet and would run
    // past the end of a shorter result.
    QCOMPARE(back.records.size(), packet.records.size());
    for (size_t r = 0; r < packet.records.size(); ++r)
        QVERIFY2(back.records[r] == packet.records[r], qPrintable(QString::number(r)));
    // Reading tells the forms apart by their bytes.
    QCOMPARE(readDataPacket(bytes, QStringLiteral("file")).records.size(), packet.records.size());
    // The XML form read a piece at a time, cut after every record, comes to the same.
    if (form == u"xml")
        QVERIFY(readXmlPacket(bytes, QStringLiteral("file"), 1).records == back.records);
}

// The examples of docs/data-packet-file.md: the XML block as it stands, the binary form from
// its hex dump.
QByteArray documentedExample(const QString& form) {
    const QString doc =
        QString::fromUtf8(testing::readFile(testing::sourcePath("docs/data-packet-file.md")));
    const QString fence = QStringLiteral("```");
    // Finds the block by its opening fence together with what follows it: the language name for
    // the XML form, and the first offset of the dump, on the line after a bare fence, for the
    // binary one.
    const qsizetype start = doc.indexOf(
        fence + (form == u"xml" ? QStringLiteral("xml\n") : QStringLiteral("\n00000000")));
    // The block begins after the fence's own line and runs up to the next fence, so for the dump
    // the line with offset 00000000 is its first.
    const qsizetype body = doc.indexOf(u'\n', start) + 1;
    const QString block = doc.mid(body, doc.indexOf(fence, body) - body);
    if (form == u"xml") return block.toUtf8();
    QByteArray bytes;
    // Skips the ten characters of the offset and takes the next 40, room for 16 bytes as eight
    // groups of four digits with spaces between. Whatever stands to the right of them on the line
    // is left out.
    for (const QString& line : block.split(u'\n', Qt::SkipEmptyParts))
        bytes += QByteArray::fromHex(line.mid(10, 40).remove(u' ').toLatin1());
    return bytes;
}

void DataPacketTest::documentedExamplesRoundTrip_data() {
    QTest::addColumn<QString>("form");
    QTest::newRow("xml") << "xml";
    QTest::newRow("binary") << "binary";
}

void DataPacketTest::documentedExamplesRoundTrip() {
    QFETCH(QString, form);
    const QByteArray example = documentedExample(form);
    const DataPacket packet = readDataPacket(example, QStringLiteral("example"));
    // The examples declare the present fields, not the earlier ones. A change to emojiFields()
    // therefore needs the document changed with it.
    QCOMPARE(packet.fields, zephrane::emojiFields());
    QCOMPARE(packet.records.size(), size_t(2));
    QCOMPARE(packet.records[0][imageField].bytes(), QByteArray("PNG1"));
    // Compared byte for byte, so the writers' line breaks, attribute order and layout are held to
    // the document as well as the values.
    QCOMPARE(written(formNamed(form), packet), example);
}

void DataPacketTest::refusesDamage_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString head =
        QStringLiteral("<?xml version=\"1.0\"?>\n<datapacket format=\"zephrane\" version=\"1\">\n");
    const QString fields = QStringLiteral(
        "<fields>\n<field name=\"No\" kind=\"Integer\"/>\n<field name=\"Image\" "
        "kind=\"Graphic\"/>\n</fields>\n");
    auto xml = [&](const QString& body) { return (head + body).toUtf8(); };
    auto damaged = [](const char* what) {
        return QStringLiteral("Damaged data-packet file \"/data/f.xml\": %1")
            .arg(QLatin1StringView(what));
    };
    // The root element here has no format attribute and would be refused too, so the message shows
    // that the declaration is met first.
    QTest::newRow("xml: DTD")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY a \"b\">]>\n<datapacket/>")
        << damaged("document type and entity declarations are not allowed (line 2, column 1)");
    // The place is that of the value, not of the element: `<record No="` takes 12 characters, so
    // the value starts in column 13.
    QTest::newRow("xml: unknown entity")
        << xml(fields + "<records>\n<record No=\"&bomb;\"/>\n</records>\n</datapacket>\n")
        << damaged("unknown entity &bomb; (line 8, column 13)");
    // Four characters long, so the length is right and only the last character is at fault.
    QTest::newRow("xml: bad base64")
        << xml(fields + "<records>\n<record Image=\"AAA*\"/>\n</records>\n</datapacket>\n")
        << damaged("bad base64 data (line 8, column 16)");
    QTest::newRow("xml: unknown kind")
        << xml("<fields>\n<field name=\"No\" kind=\"Float\"/>\n</fields>\n<records/></datapacket>")
        << damaged("unknown field kind \"Float\" (line 4, column 1)");
    // The names differ only in case, which is not enough to make two fields.
    QTest::newRow("xml: duplicate field")
        << xml("<fields>\n<field name=\"No\" kind=\"Integer\"/>\n<field name=\"no\" "
               "kind=\"Integer\"/>\n</fields><records/></datapacket>")
        << damaged("field 'No' is declared twice (line 5, column 1)");
    QTest::newRow("xml: deep nesting")
        << xml(fields +
               "<records>\n<record><record><record/></record></record>\n</records></datapacket>")
        << damaged("an end tag expected (line 8, column 9)");
    QTest::newRow("xml: undeclared field")
        << xml(fields + "<records>\n<record Size=\"3\"/>\n</records>\n</datapacket>\n")
        << damaged("attribute Size names no field (line 8, column 9)");
    QTest::newRow("xml: bad integer")
        << xml(fields + "<records>\n<record No=\"12x\"/>\n</records>\n</datapacket>\n")
        << damaged("bad integer \"12x\" (line 8, column 13)");
    // The second list would be well-formed XML. Refusing it keeps its records from being dropped
    // or added without a word.
    QTest::newRow("xml: a second list of records")
        << xml(fields +
               "<records>\n<record No=\"1\"/>\n</records>\n<records>\n<record No=\"2\"/>\n"
               "</records>\n</datapacket>\n")
        << damaged("an end tag expected (line 10, column 1)");
    QTest::newRow("xml: text content") << xml(fields + "<records>hello</records></datapacket>")
                                       << damaged("text is not allowed here (line 7, column 10)");
    QTest::newRow("xml: two roots") << xml(fields + "<records/></datapacket><datapacket/>")
                                    << damaged("more than one top element (line 7, column 24)");
    QTest::newRow("xml: text after the root")
        << xml(fields + "<records/>\n</datapacket>\nmore")
        << damaged("text is not allowed here (line 9, column 1)");
    // The NUL is added after the conversion to UTF-8, and an element follows it, so a reader that
    // took the NUL for the end of the text would miss the rest and accept the file.
    QTest::newRow("xml: a NUL character")
        << xml(fields + "<records/>\n</datapacket>\n").append('\0').append("<x/>")
        << damaged("a NUL character (line 9, column 1)");
    QTest::newRow("xml: bytes that are not UTF-8")
        << head.toUtf8() +
               "<fields>\n<field name=\"C\" kind=\"String\" width=\"9\"/>\n</fields>\n<records>\n"
               "<record C=\"caf\xE9\"/>\n</records>\n</datapacket>\n"
        << damaged("bytes that are not UTF-8 (line 7, column 15)");
    // The file holds nothing but ASCII, so its bytes are good UTF-8 all the same; the declaration
    // by itself is enough to refuse it.
    QTest::newRow("xml: an encoding other than UTF-8")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<datapacket/>")
        << damaged(
               "the encoding \"ISO-8859-1\" is declared; the XML form is read as UTF-8 only "
               "(line 1, column 31)");
    QTest::newRow("xml: a declaration after the root")
        << xml(fields + "<records/>\n</datapacket>\n<?xml version=\"1.0\"?>\n")
        << damaged("an XML declaration is allowed only at the start (line 9, column 1)");
    QTest::newRow("xml: a declaration inside")
        << xml(fields + "<records>\n<?xml version=\"1.0\"?>\n</records>\n</datapacket>\n")
        << damaged("Error parsing document declaration/processing instruction (line 8, column 6)");
    // A number parser that allows a sign would take +65 for the letter A.
    QTest::newRow("xml: a signed character reference")
        << xml(fields + "<records>\n<record No=\"&#+65;\"/>\n</records>\n</datapacket>\n")
        << damaged("a bad character reference (line 8, column 13)");
    QTest::newRow("xml: base64 without its padding")
        << xml(fields + "<records>\n<record Image=\"QQ\"/>\n</records>\n</datapacket>\n")
        << damaged("bad base64 data (line 8, column 16)");
    // The width is held against the decoded value: "ab" just fits, while "a&amp;c" is 3 bytes once
    // its entity is read. The first record is good, so the message must count to the second.
    QTest::newRow("xml: a value longer than its field")
        << xml("<fields>\n<field name=\"C\" kind=\"String\" width=\"2\"/>\n</fields>\n<records>\n"
               "<record C=\"ab\"/>\n<record C=\"a&amp;c\"/>\n</records>\n</datapacket>\n")
        << damaged("field 'C' of record 2 is longer than its width of 2 bytes (line 8, column 12)");
    QTest::newRow("xml: not ours")
        << QByteArray("<datapacket format=\"other\" version=\"1\"/>")
        << damaged("this is not a Zephrane data packet (line 1, column 1)");
    // Neither of these two rows is called damaged: without a known beginning there is no form to
    // find damage in.
    QTest::newRow("not a data-packet file")
        << QByteArray("\xE2\x84\x96;Code;Appl")
        << QStringLiteral(
               "The file \"/data/f.xml\" is not a data-packet file: it begins with neither form's "
               "mark");
    QTest::newRow("nothing at all") << QByteArray()
                                    << QStringLiteral(
                                           "The file \"/data/f.xml\" is not a data-packet file: it "
                                           "is empty");

    // The length is given because the bytes contain zeros, at the first of which a QByteArray made
    // from a plain literal would end. The header and its one field take 17 bytes, so whatever
    // withRecords adds starts at byte 17.
    QByteArray binary(
        "ZDPK\x01\x00\x01\x00"
        "\x01\x02\x00No\x00\x00\x00\x00",
        17);
    auto withRecords = [&](const QByteArray& tail) { return binary + tail; };
    auto damagedBinary = [](const char* what) {
        return QStringLiteral("Damaged data-packet file \"/data/f.xml\": %1")
            .arg(QLatin1StringView(what));
    };
    // One byte follows the count, so it can be refused from the size of the file alone, at the
    // place of the count itself, without making room for two thousand million records.
    QTest::newRow("binary: count that lies")
        << withRecords(QByteArray("\xFF\xFF\xFF\x7F\x00", 5))
        << damagedBinary("2147483647 records do not fit in the file (byte 17)");
    // The length has all its bits set: 4294967295 when read as unsigned, but -1 in a signed 32-bit
    // integer, which would slip past a plain test for being too large.
    QTest::newRow("binary: length that lies")
        << QByteArray(
               "ZDPK\x01\x00\x01\x00\x04\x02\x00Im\x00\x00\x00\x00\x01\x00\x00\x00\x00\xFF\xFF\xFF"
               "\xFF",
               26)
        << damagedBinary("a value runs past the end of the file (byte 26)");
    QTest::newRow("binary: unknown kind")
        << QByteArray("ZDPK\x01\x00\x01\x00\x09\x02\x00No\x00\x00\x00\x00", 17)
        << damagedBinary("unknown field kind 9 (byte 8)");
    QTest::newRow("binary: duplicate field")
        << QByteArray(
               "ZDPK\x01\x00\x02\x00\x01\x02\x00No\x00\x00\x00\x00\x01\x02\x00NO\x00\x00\x00\x00",
               26)
        << damagedBinary("field 'NO' is declared twice (byte 17)");
    QTest::newRow("binary: text without width")
        << QByteArray("ZDPK\x01\x00\x01\x00\x02\x02\x00No\x00\x00\x00\x00", 17)
        << damagedBinary("field 'No' has the width 0 (byte 8)");
    QTest::newRow("binary: unknown version") << QByteArray("ZDPK\x07\x00\x01\x00", 8)
                                             << damagedBinary("unknown format version 7 (byte 4)");
    // The literal is split before the C because a hex escape takes in as many hex digits as follow
    // it: joined up, \x00C would be one escape and the field's name would be lost.
    QTest::newRow("binary: a String longer than its field, seen from its length")
        << QByteArray(
               "ZDPK\x01\x00\x01\x00\x02\x01\x00"
               "C\x02\x00\x00\x00\x01\x00\x00\x00"
               "\x00\x03\x00\x00\x00"
               "abc",
               28)
        << damagedBinary("field 'C' of record 1 is longer than its width of 2 bytes (byte 21)");
    // Two bytes could be a single UTF-16 unit, as an accented letter is, so the length does not
    // settle it and the characters must be counted. The place reported is still that of the
    // length.
    QTest::newRow("binary: a WideString longer than its field, seen from its characters")
        << QByteArray(
               "ZDPK\x01\x00\x01\x00\x03\x01\x00"
               "W\x01\x00\x00\x00\x01\x00\x00\x00"
               "\x00\x02\x00\x00\x00"
               "ab",
               27)
        << damagedBinary(
               "field 'W' of record 1 is longer than its width of 1 UTF-16 units (byte 21)");
    // The count is zero and takes bytes 17 to 20, so the first byte too many is byte 21.
    QTest::newRow("binary: trailing bytes")
        << withRecords(QByteArray("\x00\x00\x00\x00zz", 6))
        << damagedBinary("bytes follow the last record (byte 21)");
}

void DataPacketTest::refusesDamage() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // Goes through the reader that tells the forms apart. The binary rows are given the name f.xml
    // as well, so the bytes and not the name must decide.
    QCOMPARE(failureOf([&] { readDataPacket(bytes, QStringLiteral("/data/f.xml")); }), message);
    // Read a piece at a time, the XML form names the same fault at the same place.
    if (QByteArrayView(QTest::currentDataTag()).startsWith("xml")) {
        QCOMPARE(failureOf([&] { readXmlPacket(bytes, QStringLiteral("/data/f.xml"), 1); }),
                 message);
    }
}

// A page or another kind of XML is told from its first element, the rest of it unread.
void DataPacketTest::refusesOtherDocumentsFromTheirStart_data() {
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QString>("element");
    // A document type before some other root element must not be reported as damage, as it is in
    // front of <datapacket>: the name of the first element is what the user needs to hear.
    QTest::newRow("HTML") << QByteArray("<!DOCTYPE html>\n<html lang=\"en\"><body>") << "html";
    QTest::newRow("another XML") << QByteArray("<?xml version=\"1.0\"?>\n<!-- a -->\n<svg>")
                                 << "svg";
}

void DataPacketTest::refusesOtherDocumentsFromTheirStart() {
    QFETCH(QByteArray, start);
    QFETCH(QString, element);
    // Adds 32 megabytes that no reader needs in order to see the first element.
    QByteArray page = start + QByteArray(32 << 20, 'x');
    QBuffer device(&page);
    device.open(QIODevice::ReadOnly);
    QCOMPARE(failureOf([&] { readXmlPacket(device, QStringLiteral("/data/f.html")); }),
             QStringLiteral("The file \"/data/f.html\" is not a data-packet file: its first "
                            "element is <%1>, not <datapacket>")
                 .arg(element));
    // The device's position shows how much was read: at most one of the 32 megabytes.
    QVERIFY(device.pos() <= 1 << 20);
}

void DataPacketTest::refusesEveryCutOfAGoodFile_data() {
    QTest::addColumn<QString>("form");
    QTest::newRow("xml") << QStringLiteral("xml");
    QTest::newRow("binary") << QStringLiteral("binary");
}

void DataPacketTest::refusesEveryCutOfAGoodFile() {
    QFETCH(QString, form);
    const Form codec = formNamed(form);
    // A null, an empty text, an escaped character and binary data in one small file, so that the
    // cuts fall inside each kind of value and between them.
    const DataPacket packet{earlierEmojiFields(),
                            {{Value::ofInteger(1), text("a&b"), Value(), text(everyByte(1))},
                             {Value(), text(""), text("n"), text("")}}};
    const QByteArray whole = written(codec, packet);
    // Starts at 0, so an empty input is tried as well. The form's own reader is called here, and
    // it reports that as damage too, where readDataPacket says that the file is empty.
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        const QString failure = failureOf([&] { codec.read(whole.first(cut), QString()); });
        // XML may end cleanly before its final line break; everything else must be refused.
        if (form == u"xml" && whole.first(cut).endsWith("</datapacket>")) continue;
        QVERIFY2(failure.startsWith(u"Damaged data-packet file"),
                 qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(failure)));
    }
}

void DataPacketTest::reportsADeviceThatFails_data() {
    // Borrows the table with one row for each form, since the column is the same.
    refusesEveryCutOfAGoodFile_data();
}

// A writer that meets a full device says so; it never reports a short file as written.
void DataPacketTest::reportsADeviceThatFails() {
    QFETCH(QString, form);
    const Form codec = formNamed(form);
    const DataPacket packet{earlierEmojiFields(),
                            {{Value::ofInteger(1), text("c"), text("n"), text(everyByte(9000))}}};
    const qsizetype size = written(codec, packet).size();
    // About 40 limits spread over the file, from a device that takes nothing to one that lacks
    // only the last part. The + 1 keeps the step from being zero for a small file, which would
    // loop for ever.
    for (qint64 limit = 0; limit < size; limit += size / 40 + 1) {
        FailingDevice device(limit);
        QCOMPARE(failureOf([&] { codec.write(device, packet.fields, packet.records); }),
                 QStringLiteral("No space left on device"));
    }
    // A device with exactly enough room must be filled to the last byte, which shows that the
    // failures above came from the limit and that no byte is written beyond the expected size.
    FailingDevice roomy(size);
    codec.write(roomy, packet.fields, packet.records);
    QCOMPARE(roomy.taken, qint64(size));
}

void DataPacketTest::choosesFormByName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("xml");
    QTest::newRow("xml") << "emojis.xml" << true;
    QTest::newRow("upper case") << "EMOJIS.XML" << true;
    QTest::newRow("cds") << "emojis.cds" << false;
    QTest::newRow("no extension") << "emojis" << false;
    QTest::newRow("xml in the folder only") << "dir.xml/emojis" << false;
}

void DataPacketTest::choosesFormByName() {
    QFETCH(QString, name);
    QFETCH(bool, xml);
    testing::Workspace workspace;
    RecordSet set = makeExportSet();
    set.create();
    set.insert();
    set.setFieldInteger(noField, 1);
    set.post();
    // A name with a folder in it is not used for saving, as the folder does not exist in the
    // workspace. That row checks only the choice of form, and leaves before the file is looked at.
    saveToFile(set, workspace.path(name.contains(u'/') ? QStringLiteral("emojis") : name));
    if (name.contains(u'/')) {
        QCOMPARE(formForFileName(name), DataPacketForm::Binary);
        return;
    }
    const QByteArray bytes = testing::readFile(workspace.path(name));
    QCOMPARE(bytes.startsWith("<?xml"), xml);
    QCOMPARE(bytes.startsWith("ZDPK"), !xml);
}

void DataPacketTest::savesNothingBeforeTheSetIsOpened() {
    testing::Workspace workspace;
    RecordSet set = makeExportSet();
    // The set has its fields but create() has not been called. The save is refused before any file
    // appears at the path.
    QCOMPARE(failureOf([&] { saveToFile(set, workspace.path("emojis.xml")); }),
             QStringLiteral("Export set: there is nothing to save yet"));
    QVERIFY(!QFile::exists(workspace.path("emojis.xml")));
}

void DataPacketTest::postsOrDropsAPendingRecordOnSave() {
    testing::Workspace workspace;
    RecordSet set = makeExportSet();
    set.create();
    set.insert();
    set.setFieldInteger(noField, 4);
    // The record is still being edited here. It was changed, so the save posts it first and leaves
    // the set in the Browse state.
    saveToFile(set, workspace.path("a.cds"));
    QCOMPARE(set.state(), RecordSetState::Browse);
    set.insert();  // nothing changed: dropped
    saveToFile(set, workspace.path("b.cds"));
    RecordSet viewer = makeViewerSet();
    loadFromFile(viewer, workspace.path("b.cds"));
    // One row, the record with number 4: the untouched insert reached neither the file nor, as an
    // empty row, the viewer.
    QCOMPARE(viewer.rowCount(), 1);
    QCOMPARE(viewer.fieldValue(noField).integer(), 4);
}

void DataPacketTest::failedSaveLeavesTheOldFile() {
    testing::Workspace workspace;
    const QString path = workspace.write("emojis.xml", "the old file");
    RecordSet set = makeExportSet();
    set.create();
    set.insert();
    set.setFieldInteger(noField, 4);
    Refuser refuser;
    set.addObserver(&refuser);
    // The pending record makes the save post first, and the post is where the observer throws. The
    // message arrives as it was thrown, with no file name put in front.
    QCOMPARE(failureOf([&] { saveToFile(set, path); }), QStringLiteral("refused"));
    // The set was declared before the observer and outlives it, so it must let go of the observer
    // before the function ends.
    set.removeObserver(&refuser);
    QCOMPARE(testing::readFile(path), QByteArray("the old file"));
    QCOMPARE(QDir(workspace.root()).entryList(QDir::Files), QStringList{"emojis.xml"});
}

void DataPacketTest::fullDiskLeavesTheOldFile_data() {
    refusesEveryCutOfAGoodFile_data();
}

// The system refuses to let files grow past N bytes, N raised until the save fits: every save
// before that fails with a message and leaves the old file, and nothing else, in the folder.
void DataPacketTest::fullDiskLeavesTheOldFile() {
    QFETCH(QString, form);
    testing::Workspace workspace;
    const QString path =
        workspace.write(form == u"xml" ? "emojis.xml" : "emojis.cds", "the old file");
    RecordSet set = makeExportSet();
    set.create();
    for (int number = 0; number < 20; ++number) {
        set.insert();
        set.setFieldInteger(noField, number);
        set.setFieldBytes(imageField, everyByte(40));
        set.post();
    }
    // What the file must hold in the end, made by the writer itself. Its size also tells how far
    // the limit has to be raised.
    QBuffer expected;
    expected.open(QIODevice::WriteOnly);
    formNamed(form).write(expected, set.fields(), set.storedRecords());

    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the test
    // Holds the limits as they were found, whatever they are. Only the soft limit is lowered from
    // them, because a process may raise that again up to the hard one without special rights.
    rlimit unlimited{};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    const qsizetype size = expected.data().size();
    // At most 16 limits from 0 upwards, each below the full size, so a save under any of them is
    // bound to fail.
    for (qsizetype limit = 0; limit < size; limit += size / 16 + 1) {
        rlimit limited = unlimited;
        limited.rlim_cur = rlim_t(limit);
        setrlimit(RLIMIT_FSIZE, &limited);
        const QString failure = failureOf([&] { saveToFile(set, path); });
        // Lifted before the checks, because the limit is on the whole process and would also stop
        // the test's own output if that goes to a file.
        setrlimit(RLIMIT_FSIZE, &unlimited);
        QVERIFY2(
            failure.startsWith(QStringLiteral("Cannot write file \"%1\". ").arg(path)),
            qPrintable(QStringLiteral("limit %1 of %2: %3").arg(limit).arg(size).arg(failure)));
        // The system's own text for a write past the limit, so the cause is passed on along with
        // the file's name.
        QVERIFY2(failure.endsWith(u"File too large"), qPrintable(failure));
        QCOMPARE(testing::readFile(path), QByteArray("the old file"));
        QCOMPARE(QDir(workspace.root()).entryList(QDir::Files).size(), 1);
    }
    // With the old limit back, the same set saves in full: the failed attempts have not changed
    // its records.
    saveToFile(set, path);
    QCOMPARE(testing::readFile(path), expected.data());
}

// A missing folder is reported, not created. The message says "create", unlike a failure further
// on in the writing, which says "write".
void DataPacketTest::cannotCreateNamesTheFile() {
    testing::Workspace workspace;
    RecordSet set = makeExportSet();
    set.create();
    const QString path = workspace.path("no/such/folder/emojis.xml");
    QVERIFY(failureOf([&] {
                saveToFile(set, path);
            }).startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(path)));
}

// A link that the user chose as the file to save stands for its target: the target gets the new
// file and the link stays a link.
void DataPacketTest::savesThroughALinkTheUserNamed() {
    testing::Workspace workspace;
    const QString target = workspace.write("kept/emojis.xml", "the old file");
    const QString link = workspace.path("chosen.xml");
    // A relative link is read from the folder the link is in, not from the folder the test runs
    // in. A save that looked up its text directly would go to the wrong place.
    QVERIFY(QFile::link("kept/emojis.xml", link));
    RecordSet set = makeExportSet();
    set.create();
    set.insert();
    set.setFieldInteger(noField, 7);
    set.post();
    saveToFile(set, link);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    RecordSet viewer = makeViewerSet();
    loadFromFile(viewer, target);
    QCOMPARE(viewer.storedRecords(), set.storedRecords());
    // The two folders are listed separately, because a file left behind could be beside the target
    // or beside the link.
    QCOMPARE(QDir(workspace.path("kept")).entryList(QDir::Files), QStringList{"emojis.xml"});
    QCOMPARE(QDir(workspace.root()).entryList(QDir::Files), QStringList{"chosen.xml"});
}

void DataPacketTest::commitsSeveralFilesAllOrNone_data() {
    QTest::addColumn<bool>("lastFails");
    QTest::newRow("the fourth fails") << true;
    QTest::newRow("all succeed") << false;
}

// The first three names hold old files (one through a link), the fourth is new. When the fourth
// cannot replace its name, the three old files are back and nothing else is left behind.
void DataPacketTest::commitsSeveralFilesAllOrNone() {
    QFETCH(bool, lastFails);
    testing::Workspace workspace;
    const QStringList names = {"a.xml", "b.cds", "link.xml", "d.cds"};
    workspace.write("a.xml", "old a");
    workspace.write("b.cds", "old b");
    workspace.write("kept/c.xml", "old c");
    QVERIFY(QFile::link("kept/c.xml", workspace.path("link.xml")));
    // One record, different from the old contents in all the files, so that a file shows at once
    // whether it was replaced.
    const std::vector<Record> records = {{Value::ofInteger(1), Value(), Value(), Value()}};
    std::vector<PendingFile> files;
    for (const QString& name : names)
        files.push_back(pendingPacketFile(workspace.path(name), emojiFields(), records));
    // Made after the files were written: a folder that no file can replace.
    if (lastFails) workspace.write("d.cds/in-the-way", "");
    const QString failure = failureOf([&] { commitTogether(files); });
    QCOMPARE(failure.isEmpty(), !lastFails);
    // Both rows are checked in one line: the old text must be there when the fourth fails, and
    // must be gone when it does not.
    QCOMPARE(testing::readFile(workspace.path("a.xml")) == "old a", lastFails);
    QCOMPARE(testing::readFile(workspace.path("b.cds")) == "old b", lastFails);
    QCOMPARE(testing::readFile(workspace.path("kept/c.xml")) == "old c", lastFails);
    QVERIFY(QFileInfo(workspace.path("link.xml")).isSymLink());
    QCOMPARE(QFileInfo(workspace.path("d.cds")).isDir(), lastFails);
    // The names are the same in both rows, since d.cds is a folder in one and a file in the other.
    // QDir::System is there to list a link that points nowhere, which QDir::Files alone would pass
    // over.
    QCOMPARE(QDir(workspace.root())
                 .entryList(QDir::Files | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"a.xml", "b.cds", "d.cds", "kept", "link.xml"}));
    QCOMPARE(QDir(workspace.path("kept")).entryList(QDir::Files), QStringList{"c.xml"});
    if (!lastFails) {
        RecordSet viewer = makeViewerSet();
        // Loaded from the target and not through the link, to show that the new contents went
        // where the link points.
        loadFromFile(viewer, workspace.path("kept/c.xml"));
        QCOMPARE(viewer.storedRecords(), records);
    }
}

void DataPacketTest::loadsIntoTheViewerSet() {
    testing::Workspace workspace;
    RecordSet set = makeExportSet();
    set.create();
    for (int number : {1, 2, 4}) {
        set.insert();
        set.setFieldInteger(noField, number);
        set.setFieldText(nameField, QString(40, u'x'));
        set.setFieldBytes(imageField, everyByte(number));
        set.post();
    }
    for (const QString& name : {QStringLiteral("e.xml"), QStringLiteral("e.cds")}) {
        saveToFile(set, workspace.path(name));
        // The name does not matter when loading.
        QFile::rename(workspace.path(name), workspace.path(name + ".any"));
        RecordSet viewer = makeViewerSet();
        loadFromFile(viewer, workspace.path(name + ".any"));
        QCOMPARE(viewer.storedRecords(), set.storedRecords());
        // A load leaves the set on its first record.
        QCOMPARE(viewer.currentRow(), 0);
    }
}

// Files are read in pieces: values larger than the reading buffer, many small ones across its
// edges, and a file cut short are all read as in memory.
void DataPacketTest::readsLargeAndTruncatedFiles() {
    testing::Workspace workspace;
    RecordSet set = makeExportSet();
    set.create();
    for (int number = 0; number < 300; ++number) {
        set.insert();
        set.setFieldInteger(noField, number);
        // Record 7 holds 4000 * 256 = 1024000 bytes and the others 256 to 1280, so their ends fall
        // at changing places in the buffer.
        set.setFieldBytes(imageField, everyByte(number == 7 ? 4000 : number % 5 + 1));
        set.post();
    }
    for (const QString& name : {QStringLiteral("big.cds"), QStringLiteral("big.xml")}) {
        saveToFile(set, workspace.path(name));
        RecordSet viewer = makeViewerSet();
        loadFromFile(viewer, workspace.path(name));
        QCOMPARE(viewer.storedRecords(), set.storedRecords());
        const QByteArray whole = testing::readFile(workspace.path(name));
        // Half of the file leaves many good records before the break, which a careless load would
        // already have put in the set.
        const QString cut = workspace.write("cut-" + name, whole.first(whole.size() / 2));
        QVERIFY(failureOf([&] {
                    loadFromFile(viewer, cut);
                }).startsWith(QStringLiteral("Damaged data-packet file \"%1\"").arg(cut)));
        // The same viewer is used for the good and the cut file, so it must still hold the records
        // of the good one.
        QCOMPARE(viewer.storedRecords(), set.storedRecords());
    }
}

void DataPacketTest::failedLoadKeepsTheSet_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");  // a null array: no file at all
    QTest::addColumn<QString>("message");     // "@" stands for the file's path
    QTest::newRow("missing") << "missing.xml" << QByteArray()
                             << "Cannot open file \"@\". No such file or directory";
    // An empty array that is not null: the file is created with nothing in it. With QByteArray()
    // this row would test a missing file again.
    QTest::newRow("empty") << "empty.xml" << QByteArray("")
                           << "The file \"@\" is not a data-packet file: it is empty";
    QTest::newRow("damaged") << "damaged.xml" << QByteArray("<datapacket")
                             << "Damaged data-packet file \"@\": Error parsing start element tag "
                                "(line 1, column 11)";
    // A sound packet, so reading it succeeds and the refusal comes from the set, which misses its
    // own field. That is why the message names the set and not the file.
    QTest::newRow("another record set")
        << "other.cds" << written(formNamed("binary"), {{field("Other", FieldKind::Integer)}, {}})
        << "Viewer set: Field 'No' not found";
}

// A load that fails says why and leaves the set as it was: open, with its records and its
// current record.
void DataPacketTest::failedLoadKeepsTheSet() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    testing::Workspace workspace;
    const QString path = content.isNull() ? workspace.path(name) : workspace.write(name, content);
    RecordSet viewer = makeViewerSet();
    const Record eight{Value::ofInteger(8), Value(), Value(), Value()};
    const Record nine{Value::ofInteger(9), Value(), Value(), Value()};
    viewer.openFrom(DataPacket{earlierEmojiFields(), {eight, nine}});
    // Moves to the second record, because a load that reset the position to 0 could not be told
    // from one that left it alone.
    viewer.next();
    QCOMPARE(failureOf([&] { loadFromFile(viewer, path); }), message.replace(u'@', path));
    QVERIFY(viewer.isActive());
    QCOMPARE(viewer.storedRecords(), (std::vector<Record>{eight, nine}));
    QCOMPARE(viewer.currentRow(), 1);
}

// A job asked to stop while it loads a large file stops inside the read, in either form, and the
// set keeps what it held.
void DataPacketTest::aStoppedLoadKeepsTheSet() {
    class StopAfterBytes : public JobControl {
      public:
        qint64 read_ = 0;

      protected:
        void progressed(const JobProgress& progress) override {
            // Keeps the latest count reported, for the check at the end. Asking to stop waits for
            // a count above zero, so that some reading has been done by then.
            read_ = progress.done;
            if (read_ > 0) requestStop();
        }
    };
    testing::Workspace workspace;
    RecordSet set = makeExportSet();
    set.create();
    for (int number = 0; number < 64; ++number) {
        set.insert();
        set.setFieldInteger(noField, number);
        // Over 64 records this makes 4 megabytes of image data, and more in the XML form.
        set.setFieldBytes(imageField, everyByte(256));  // 64 KB
        set.post();
    }
    for (const QString& name : {QStringLiteral("large.cds"), QStringLiteral("large.xml")}) {
        saveToFile(set, workspace.path(name));
        RecordSet viewer = makeViewerSet();
        const Record eight{Value::ofInteger(8), Value(), Value(), Value()};
        viewer.openFrom(DataPacket{earlierEmojiFields(), {eight}});
        StopAfterBytes control;
        // Makes the control the current one until the end of this round. It comes after the save,
        // which would otherwise be asked to stop as well, and after the control, so that it ends
        // before the control is destroyed.
        const JobScope scope(control);
        QVERIFY_THROWS_EXCEPTION(Cancelled, loadFromFile(viewer, workspace.path(name)));
        // The last count is below the file's size, so the load was given up partway and not merely
        // reported as cancelled after it had read everything.
        QVERIFY2(control.read_ < QFileInfo(workspace.path(name)).size(), qPrintable(name));
        QCOMPARE(viewer.storedRecords(), std::vector<Record>{eight});
    }
}

QTEST_GUILESS_MAIN(DataPacketTest)
#include "tst_data_packet.moc"
