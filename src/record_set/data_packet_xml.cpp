/*
 * Turns field definitions and records into XML text and back. Writing puts out the field list
 * first and then one element per record, with a value as an attribute named after its field.
 * Reading goes through PacketReader, which pulls tokens from an XmlScanner and fills a DataPacket.
 * The fields have to come before the records, because a record's attributes are looked up among
 * the declared names and converted by the declared kinds. Damage ends the read through the
 * scanner's fail(), which does not return, so no partly filled packet reaches the caller.
 */
#include "record_set/data_packet_xml.h"

#include "record_set/chunk_writer.h"
#include "record_set/packet_limits.h"
#include "record_set/xml_scanner.h"

#include "platform/error/error.h"

#include <QStringDecoder>

#include <charconv>

namespace zephrane {
namespace {

constexpr QByteArrayView rootElement = "datapacket";
constexpr QByteArrayView formatName = "zephrane";
// Compared as text by checkRoot(), so "1.0" is refused as well.
constexpr QByteArrayView formatVersion = "1";
// A text that XML cannot carry as it is goes into this attribute, base64-encoded.
constexpr QByteArrayView encodedSuffix = ".base64";

// A dot is refused, so a field name cannot end in encodedSuffix and `Name.base64` has one reading.
// The uchar casts matter because isalpha and isalnum are undefined for negative char values.
bool isFieldName(QByteArrayView name) {
    if (name.isEmpty() || !(std::isalpha(uchar(name[0])) || name[0] == '_')) return false;
    for (char c : name) {
        if (!(std::isalnum(uchar(c)) || c == '_')) return false;
    }
    return true;
}

// Whether UTF-8 bytes are valid and hold only characters XML 1.0 allows.
bool isXmlText(QByteArrayView bytes) {
    for (char c : bytes) {
        const auto byte = uchar(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
    }
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being kept for a next call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoding runs when the result becomes a QString, so hasError() must be asked after this
    // line.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return false;
    return !text.contains(QChar(0xFFFE)) && !text.contains(QChar(0xFFFF));
}

// Copies the stretches between special characters whole: for `a<b` it appends `a`, then `&lt;`,
// then the rest, `b`.
void appendEscaped(ChunkWriter& out, QByteArrayView text) {
    qsizetype plainStart = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char* replacement = nullptr;
        switch (text[at]) {
            case '&':
                replacement = "&amp;";
                break;
            case '<':
                replacement = "&lt;";
                break;
            case '>':
                replacement = "&gt;";
                break;
            case '"':
                replacement = "&quot;";
                break;
            // XML readers commonly turn a literal tab or line break in an attribute into a space;
            // written as a reference it survives.
            case '\t':
                replacement = "&#9;";
                break;
            case '\n':
                replacement = "&#10;";
                break;
            case '\r':
                replacement = "&#13;";
                break;
            default:
                // The character stays in the open stretch, which is appended later in one piece.
                continue;
        }
        out.append(text.sliced(plainStart, at - plainStart));
        out.append(replacement);
        plainStart = at + 1;
    }
    out.append(text.sliced(plainStart));
}

void appendBase64(ChunkWriter& out, QByteArrayView bytes) {
    // fromRawData() borrows the bytes without a copy, which holds here because toBase64() is done
    // with them before the call returns.
    out.append(QByteArray::fromRawData(bytes.data(), bytes.size()).toBase64());
}

// Integers are written in decimal, and blobs as base64 without a suffix, since the field's kind
// already tells valueOf() to decode them. A text gets the suffix when isXmlText() refuses it: the
// single byte 0x01 in a field `Name` becomes `Name.base64="AQ=="`.
void appendAttribute(ChunkWriter& out, QByteArrayView name, const Value& value, FieldKind kind) {
    out.append(" ");
    out.append(name);
    if (kind == FieldKind::Integer) {
        out.append("=\"");
        out.append(QByteArray::number(value.integer()));
    } else if (isBlobKind(kind)) {
        out.append("=\"");
        appendBase64(out, value.bytes());
    } else if (isXmlText(value.bytes())) {
        out.append("=\"");
        appendEscaped(out, value.bytes());
    } else {
        out.append(encodedSuffix);
        out.append("=\"");
        appendBase64(out, value.bytes());
    }
    out.append("\"");
}

// Reads the elements of the XML form in their fixed order.
class PacketReader {
  public:
    PacketReader(QByteArrayView bytes, const QString& fileName)
        : xml_(bytes, fileName), size_(bytes.size()) {}

    // Can run once per reader, as the result is moved out of packet_. The two loops need no
    // leave() after them, because nextChild() has already taken the end tag of <fields> or
    // <records>.
    DataPacket read() {
        enter(rootElement);
        checkRoot();
        enter("fields");
        while (nextChild("field"))
            readField();
        // With no child entered, at_ still points at <fields>.
        if (packet_.fields.empty()) xml_.fail(QStringLiteral("no fields are declared"), at_);
        enter("records");
        while (nextChild("record"))
            readRecord();
        leave();  // </datapacket>
        if (xml_.next() != XmlScanner::Token::EndOfDocument)
            xml_.fail(QStringLiteral("more than one top element"), xml_.elementOffset());
        return std::move(packet_);
    }

  private:
    void enter(QByteArrayView name) {
        // The token is tested as well as the name, because after an end tag elementName() still
        // gives the name of the element that ended.
        if (xml_.next() != XmlScanner::Token::StartElement || xml_.elementName() != name) {
            xml_.fail(QStringLiteral("<%1> expected").arg(QString::fromUtf8(name)),
                      xml_.elementOffset());
        }
        at_ = xml_.elementOffset();
    }

    void leave() {
        // The scanner has matched the end tag's name already; what is refused here is a child
        // element.
        if (xml_.next() != XmlScanner::Token::EndElement)
            xml_.fail(QStringLiteral("an end tag expected"), xml_.elementOffset());
    }

    // Steps to the next child of the open element: true at a `name` element, false at the
    // parent's end.
    bool nextChild(QByteArrayView name) {
        // This end is the parent's, since readField() and readRecord() take their own element's
        // end before they return.
        if (xml_.next() == XmlScanner::Token::EndElement) return false;
        if (xml_.elementName() != name) {
            xml_.fail(QStringLiteral("<%1> expected").arg(QString::fromUtf8(name)),
                      xml_.elementOffset());
        }
        at_ = xml_.elementOffset();
        return true;
    }

    // The pointer goes into the scanner's list, which the next start tag refills, so it must not
    // be kept past that.
    const XmlScanner::Attribute* attribute(QByteArrayView name) const {
        for (const XmlScanner::Attribute& attribute : xml_.attributes()) {
            if (attribute.name == name) return &attribute;
        }
        return nullptr;
    }

    QByteArray required(QByteArrayView name) const {
        const XmlScanner::Attribute* found = attribute(name);
        if (!found) {
            xml_.fail(QStringLiteral("attribute %1 is missing").arg(QString::fromUtf8(name)), at_);
        }
        return xml_.value(*found);
    }

    void checkRoot() {
        // The format is tested first, so that a foreign file is not reported as an unknown
        // version.
        if (required("format") != formatName)
            xml_.fail(QStringLiteral("this is not a Zephrane data packet"), at_);
        if (required("version") != formatVersion)
            xml_.fail(QStringLiteral("unknown format version"), at_);
    }

    void readField() {
        const QByteArray name = required("name");
        const QByteArray kindText = required("kind");
        if (!isFieldName(name) || name.size() > maxFieldNameBytes)
            xml_.fail(
                QStringLiteral("bad field name \"%1\"").arg(shortened(QString::fromUtf8(name))),
                at_);
        const std::optional<FieldKind> kind = kindFromName(QString::fromUtf8(kindText));
        if (!kind) {
            xml_.fail(QStringLiteral("unknown field kind \"%1\"")
                          .arg(shortened(QString::fromUtf8(kindText))),
                      at_);
        }
        // Stays 0 for kinds that are not text, even if the element gives a width.
        int width = 0;
        if (isTextKind(*kind)) {
            const QByteArray widthText = required("width");
            // from_chars stops without an error at the x of `20x`, so the end has to be compared
            // too. It reads `-5` as a number, which the range check then refuses.
            const auto [end, error] = std::from_chars(widthText.cbegin(), widthText.cend(), width);
            if (error != std::errc() || end != widthText.cend() || width < 1 ||
                width > maxTextWidth) {
                xml_.fail(
                    QStringLiteral("bad width \"%1\"").arg(shortened(QString::fromUtf8(widthText))),
                    at_);
            }
        }
        // Names that differ in case alone count as the same here, while fieldIndex() compares
        // exact bytes: after `Code` a field `CODE` is refused, and a record must write `Code`.
        for (const FieldDef& other : packet_.fields) {
            if (other.name.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0) {
                xml_.fail(QStringLiteral("field '%1' is declared twice").arg(other.name), at_);
            }
        }
        // Tested before the field is added, so 1024 fields pass and the next one fails.
        if (packet_.fields.size() >= size_t(maxPacketFields))
            xml_.fail(QStringLiteral("more than %1 fields").arg(maxPacketFields), at_);
        packet_.fields.push_back(FieldDef{QString::fromUtf8(name), *kind, width});
        // Kept in step with packet_.fields: fieldIndex() finds a position here and readRecord()
        // uses it there.
        fieldNames_.push_back(name);
        leave();
    }

    int fieldIndex(QByteArrayView name) const {
        for (size_t index = 0; index < fieldNames_.size(); ++index) {
            if (fieldNames_[index] == name) return int(index);
        }
        return -1;
    }

    QByteArray decodedBase64(const XmlScanner::Attribute& attribute) const {
        const QByteArray text =
            QByteArray::fromRawData(attribute.rawValue.data(), attribute.rawValue.size());
        // Works on the raw value, as base64 needs no references; a `&` counts as bad data. Without
        // the abort flag Qt would skip illegal characters and return altered bytes.
        QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) xml_.fail(QStringLiteral("bad base64 data"), attribute.offset);
        return std::move(decoded.decoded);
    }

    Value valueOf(const XmlScanner::Attribute& attribute, FieldKind kind, bool encoded) const {
        if (encoded || isBlobKind(kind)) return Value::ofBytes(decodedBase64(attribute));
        if (kind == FieldKind::Integer) {
            const QByteArray text = xml_.value(attribute);
            qint32 number = 0;
            const auto [end, error] = std::from_chars(text.cbegin(), text.cend(), number);
            // A number beyond 32 bits, such as 2147483648, sets the error; characters after the
            // digits show in `end`.
            if (error != std::errc() || end != text.cend() || text.isEmpty()) {
                xml_.fail(
                    QStringLiteral("bad integer \"%1\"").arg(shortened(QString::fromUtf8(text))),
                    attribute.offset);
            }
            return Value::ofInteger(number);
        }
        return Value::ofBytes(xml_.value(attribute));
    }

    void readRecord() {
        // The budget is asked before the memory for the record is taken.
        if (!budget_.takeRecord(int(packet_.fields.size()), size_))
            xml_.fail(QLatin1StringView(overBudget), at_);
        Record record(packet_.fields.size());
        std::vector<bool> given(packet_.fields.size(), false);
        for (const XmlScanner::Attribute& attribute : xml_.attributes()) {
            QByteArrayView name = attribute.name;
            const bool encoded = name.endsWith(encodedSuffix);
            // Shortens the local view; attribute.name keeps the suffix for the message below.
            if (encoded) name.chop(encodedSuffix.size());
            const int index = fieldIndex(name);
            // The suffix is accepted for text kinds alone. The index is tested first, because -1
            // must not reach the vector.
            if (index < 0 || (encoded && !isTextKind(packet_.fields[size_t(index)].kind))) {
                xml_.fail(QStringLiteral("attribute %1 names no field")
                              .arg(shortened(QString::fromUtf8(attribute.name))),
                          attribute.offset);
            }
            // The scanner compares whole attribute names, so `Name` and `Name.base64` in one
            // record get past it and meet here as one field.
            if (given[size_t(index)]) {
                xml_.fail(QStringLiteral("field %1 is given twice")
                              .arg(shortened(QString::fromUtf8(name))),
                          attribute.offset);
            }
            given[size_t(index)] = true;
            // Charged by the size as written, before the value is decoded or copied.
            if (!budget_.takeBytes(attribute.rawValue.size(), size_))
                xml_.fail(QLatin1StringView(overBudget), attribute.offset);
            record[size_t(index)] = valueOf(attribute, packet_.fields[size_t(index)].kind, encoded);
        }
        packet_.records.push_back(std::move(record));
        leave();
    }

    XmlScanner xml_;
    qint64 size_;
    LoadBudget budget_;
    DataPacket packet_;
    std::vector<QByteArray> fieldNames_;
    // Offset of the element entered last, for messages about an element as a whole.
    qsizetype at_ = 0;
};

}  // namespace

void writeXmlPacket(QIODevice& device, const std::vector<FieldDef>& fields,
                    const std::vector<Record>& records) {
    // The names are converted and tested before the first append, so a refused name throws with
    // nothing put out. Having passed, they can go into the tags unescaped.
    std::vector<QByteArray> names;
    for (const FieldDef& field : fields) {
        names.push_back(field.name.toUtf8());
        if (!isFieldName(names.back())) {
            throw Error(QStringLiteral("The field name \"%1\" cannot be written in the XML form")
                            .arg(field.name));
        }
    }
    ChunkWriter out(device);
    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<datapacket format=\"");
    out.append(formatName);
    out.append("\" version=\"");
    out.append(formatVersion);
    out.append("\">\n<fields>\n");
    for (size_t index = 0; index < fields.size(); ++index) {
        out.append("<field name=\"");
        out.append(names[index]);
        out.append("\" kind=\"");
        out.append(kindName(fields[index].kind).toLatin1());
        if (isTextKind(fields[index].kind)) {
            out.append("\" width=\"");
            out.append(QByteArray::number(fields[index].width));
        }
        out.append("\"/>\n");
    }
    out.append("</fields>\n<records>\n");
    for (const Record& record : records) {
        out.append("<record");
        for (size_t index = 0; index < fields.size(); ++index) {
            // A null is left out, and the reader then leaves that field as the new Record holds
            // it. A record must have a value for each field, since the two are matched by index.
            if (!record[index].isNull())
                appendAttribute(out, names[index], record[index], fields[index].kind);
        }
        out.append("/>\n");
    }
    out.append("</records>\n</datapacket>\n");
    out.flush();
}

DataPacket readXmlPacket(QByteArrayView bytes, const QString& fileName) {
    return PacketReader(bytes, fileName).read();
}

}  // namespace zephrane
