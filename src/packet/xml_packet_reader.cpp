#include "packet/xml_packet.h"

#include "packet/packet_error.h"
#include "packet/packet_limits.h"
#include "packet/xml_form.h"
#include "packet/xml_piece_scanner.h"
#include "packet/xml_references.h"

#include "core/error.h"
#include "core/integer_text.h"
#include "core/job_control.h"
#include "core/utf8.h"

#include <QBuffer>

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

namespace zephrane {
namespace {

using namespace xml_form;

// The XML form is parsed by pugixml a piece of a few megabytes at a time, each in place in a copy
// of its bytes, so that neither the file nor a tree of all its nodes is ever held whole: pugixml
// cannot parse a stream, and libxml2's reader would name its faults in other words and take
// every attribute a character at a time. The nodes are counted against the load's memory budget
// as they are made.
thread_local LoadBudget* parseBudget = nullptr;
thread_local qint64 parseFileSize = 0;

void* budgetedAllocate(size_t size) {
    if (parseBudget && !parseBudget->takeBytes(qint64(size), parseFileSize)) return nullptr;
    return std::malloc(size);
}

struct ParserMemory {
    ParserMemory() { pugi::set_memory_management_functions(budgetedAllocate, std::free); }
};

constexpr qint64 readBytes = 1 << 20;

// A piece after the first starts inside <records>: it is parsed behind the start tags it stands
// in, so that its records, and the end of the file, parse as they would in the whole file.
constexpr QByteArrayView laterPieceStart = "<datapacket><records>";

// Reads the elements of the XML form in their fixed order. Values are taken raw, their
// references replaced here, so that an unknown entity is refused rather than kept as text.
class PacketReader {
  public:
    PacketReader(QIODevice& device, const QString& fileName, qint64 pieceBytes)
        : device_(device),
          fileName_(fileName),
          pieceBytes_(pieceBytes),
          fileSize_(device.isSequential() ? 0 : device.size()) {}

    DataPacket read() {
        // Read straight into the room after what waits, which stays the same few megabytes: a
        // buffer of its own for each read or piece would leave holes between the records' values
        // that the heap cannot hand back.
        QByteArray pending;    // read and not yet parsed
        qint64 pendingAt = 0;  // its offset in the file
        for (;;) {
            // Never more than a piece at a time, so that a piece ends at each place it may.
            const qint64 wanted = qMin(readBytes, pieceBytes_);
            const qsizetype held = pending.size();
            pending.resize(held + wanted);
            const qint64 got = qMax<qint64>(0, device_.read(pending.data() + held, wanted));
            pending.resize(held + got);
            scanner_.scan(QByteArrayView(pending).sliced(held));
            readSoFar_ += got;
            // A job loading a large file shows how far it is, and stops here.
            JobControl::current().report(readSoFar_, fileBytes());
            JobControl::current().stopIfRequested();
            refuseOtherDocuments();
            if (got == 0) {
                readPiece(pending, pendingAt == 0, true);
                return std::move(packet_);
            }
            const qint64 cut = scanner_.lastCut() - pendingAt;
            if (cut >= pieceBytes_) {
                readPiece(QByteArrayView(pending).first(cut), pendingAt == 0, false);
                // Moved to the front by hand: Qt would keep the room before it and grow the array.
                std::memmove(pending.data(), pending.constData() + cut,
                             size_t(pending.size() - cut));
                pending.resize(pending.size() - cut);
                pendingAt += cut;
            }
        }
    }

  private:
    qint64 fileBytes() const { return qMax(fileSize_, readSoFar_); }

    // HTML or another kind of XML is told from its first element, before the rest is read.
    void refuseOtherDocuments() const {
        const QByteArray& first = scanner_.firstElement();
        if (!first.isEmpty() && first != rootElement) {
            failNotAPacket(fileName_,
                           QStringLiteral("its first element is <%1>, not <%2>")
                               .arg(QString::fromUtf8(first), QLatin1StringView(rootElement)));
        }
    }

    // Parses a piece of the file and takes its records; all but the last end inside <records>.
    void readPiece(QByteArrayView piece, bool first, bool last) {
        const qint64 before = budget_.used();
        // The piece as it was read, and the copy that the parser cuts up.
        if (!budget_.take(piece.size(), fileBytes()) ||
            !budget_.takeBytes(piece.size(), fileBytes()))
            fail(QLatin1StringView(overBudget), 0);
        text_ = piece;
        start_ = first ? 0 : laterPieceStart.size();
        buffer_.resize(0);                           // its room kept for the next piece
        buffer_.reserve(start_ + piece.size() + 1);  // with room for the closing NUL
        if (!first) buffer_.append(laterPieceStart);
        buffer_.append(piece);
        parse(first, last);
        readTree(first);
        document_.reset();
        budget_.giveBack(budget_.used() - before - heldByRecords_);
        heldByRecords_ = 0;
        linesBefore_ += piece.count('\n');
        const qsizetype lastBreak = piece.lastIndexOf('\n');
        columnsBefore_ =
            lastBreak < 0 ? columnsBefore_ + piece.size() : piece.size() - lastBreak - 1;
    }

    void parse(bool first, bool last) {
        static const ParserMemory memory;
        parseBudget = &budget_;
        parseFileSize = fileBytes();
        // Raw attribute values, no line-end or white-space conversion: every value stays where
        // it stands in the file. Document types, CDATA, declarations and text outside the root
        // (kept as a fragment's) are parsed only to be refused or checked. The copy's closing NUL
        // is parsed too, since pugixml puts its own in place of the last character.
        const pugi::xml_parse_result parsed =
            document_.load_buffer_inplace(buffer_.data(), size_t(buffer_.size()) + 1,
                                          pugi::parse_doctype | pugi::parse_cdata |
                                              pugi::parse_declaration | pugi::parse_fragment,
                                          pugi::encoding_utf8);
        parseBudget = nullptr;
        if (parsed.status == pugi::status_out_of_memory) fail(QLatin1StringView(overBudget), 0);
        // A file in another encoding says so first; a parse that stopped at a NUL or at bytes
        // that are not UTF-8 is told by them.
        const pugi::xml_node firstNode = document_.first_child();
        if (first && firstNode.type() == pugi::node_declaration) checkEncoding(firstNode);
        refuseWhatIsNotText();
        // A piece that the rest of the file follows ends with its elements still open, which
        // pugixml sees at its last character.
        const bool endsOpen = !last && parsed.status == pugi::status_end_element_mismatch &&
                              qsizetype(parsed.offset) >= buffer_.size() - 1;
        if (!parsed && !endsOpen)
            fail(QString::fromLatin1(parsed.description()), parsed.offset - start_);
    }

    void readTree(bool first) {
        const pugi::xml_node firstNode = document_.first_child();
        pugi::xml_node root;
        for (pugi::xml_node node : document_.children()) {
            if (node.type() == pugi::node_declaration) {
                // An XML declaration stands at the very start.
                if (!first || node != firstNode ||
                    offsetOf(node) != (text_.startsWith("\xEF\xBB\xBF") ? 3 : 0))
                    fail(QStringLiteral("an XML declaration is allowed only at the start"),
                         offsetOf(node));
                continue;
            }
            refuseOtherThanElement(node);
            if (root) fail(QStringLiteral("more than one top element"), offsetOf(node));
            root = node;
        }
        if (!root) fail(QStringLiteral("the file holds no element"), text_.size());
        pugi::xml_node part = root.first_child();
        if (first) {
            expectName(root, rootElement);
            checkRoot(root);
            part = nextElement(part);
            expectName(part, fieldsElement);
            for (pugi::xml_node field = nextElement(part.first_child()); field;
                 field = nextElement(field.next_sibling())) {
                expectName(field, fieldElement);
                readField(field);
            }
            if (packet_.fields.empty())
                fail(QStringLiteral("no fields are declared"), offsetOf(part));
            part = nextElement(part.next_sibling());
            expectName(part, recordsElement);
        }
        for (pugi::xml_node record = nextElement(part.first_child()); record;
             record = nextElement(record.next_sibling())) {
            expectName(record, recordElement);
            readRecord(record);
        }
        // Nothing follows the records: in a piece that ends inside them, nothing can.
        if (pugi::xml_node extra = nextElement(part.next_sibling()))
            fail(QStringLiteral("an end tag expected"), offsetOf(extra));
    }

  private:
    [[noreturn]] void fail(const QString& what, qsizetype offset) const {
        failDamagedPacket(fileName_, what, textPlace(text_, offset, linesBefore_, columnsBefore_));
    }

    // Where a node starts: an element or a declaration at its "<", text where it begins after
    // white space.
    qsizetype offsetOf(const pugi::xml_node& node) const {
        if (!node) return text_.size();
        qsizetype at = qsizetype(node.offset_debug()) - start_;
        if (at < 0) return 0;  // the start tags a later piece is parsed behind
        if (node.type() == pugi::node_pcdata) {
            while (at < text_.size() && std::isspace(uchar(text_[at])))
                ++at;
            return at;
        }
        if (node.type() == pugi::node_cdata) return at;
        return qMax<qsizetype>(0, text_.lastIndexOf('<', at));
    }
    qsizetype offsetOf(const char* inBuffer) const {
        return inBuffer - buffer_.constData() - start_;
    }

    // The form is UTF-8 text, which holds no NUL; pugixml would take a NUL for the file's end.
    void refuseWhatIsNotText() const {
        if (const qsizetype at = invalidUtf8At(text_); at >= 0)
            fail(QStringLiteral("bytes that are not UTF-8"), at);
        if (const qsizetype at = text_.indexOf('\0'); at >= 0)
            fail(QStringLiteral("a NUL character"), at);
    }

    // The form is read as UTF-8: a declaration may name no other encoding.
    void checkEncoding(const pugi::xml_node& declaration) const {
        const pugi::xml_attribute encoding = declaration.attribute("encoding");
        if (encoding &&
            QByteArrayView(encoding.value()).compare("UTF-8", Qt::CaseInsensitive) != 0) {
            fail(QStringLiteral("the encoding \"%1\" is declared; the XML form is read as UTF-8 "
                                "only")
                     .arg(quoted(QString::fromUtf8(encoding.value()))),
                 offsetOf(encoding.value()));
        }
    }

    // Only elements stand in the form; text, CDATA and document types are refused.
    void refuseOtherThanElement(const pugi::xml_node& node) const {
        switch (node.type()) {
            case pugi::node_element:
                return;
            case pugi::node_doctype:
                fail(QStringLiteral("document type and entity declarations are not allowed"),
                     offsetOf(node));
            default:
                fail(QStringLiteral("text is not allowed here"), offsetOf(node));
        }
    }

    // The element at or after `node`, or none.
    pugi::xml_node nextElement(pugi::xml_node node) const {
        if (node) refuseOtherThanElement(node);
        return node;
    }

    // A field or a record holds nothing.
    void refuseChildren(const pugi::xml_node& node) const {
        if (pugi::xml_node child = nextElement(node.first_child()))
            fail(QStringLiteral("an end tag expected"), offsetOf(child));
    }

    void expectName(const pugi::xml_node& node, QByteArrayView name) const {
        if (!node || QByteArrayView(node.name()) != name)
            fail(QStringLiteral("<%1> expected").arg(QString::fromUtf8(name)), offsetOf(node));
        failOnRepeatedAttribute(node);
    }

    // Pairwise for the few attributes of a record; sorted, so that time stays in proportion,
    // for an element with very many.
    void failOnRepeatedAttribute(const pugi::xml_node& node) const {
        std::vector<const char*> names;
        for (pugi::xml_attribute attribute : node.attributes())
            names.push_back(attribute.name());
        auto failOn = [this](const char* name) {
            fail(QStringLiteral("attribute %1 is given twice").arg(quoted(QString::fromUtf8(name))),
                 offsetOf(name));
        };
        if (names.size() <= 32) {
            for (size_t later = 1; later < names.size(); ++later) {
                for (size_t earlier = 0; earlier < later; ++earlier) {
                    if (std::strcmp(names[earlier], names[later]) == 0) failOn(names[later]);
                }
            }
            return;
        }
        std::sort(names.begin(), names.end(), [](const char* a, const char* b) {
            const int order = std::strcmp(a, b);
            return order < 0 || (order == 0 && a < b);
        });
        for (size_t index = 1; index < names.size(); ++index) {
            if (std::strcmp(names[index], names[index - 1]) == 0) failOn(names[index]);
        }
    }

    QByteArrayView raw(const pugi::xml_attribute& attribute) const {
        return QByteArrayView(attribute.value());
    }

    // An attribute's value with its character references and the five entities replaced.
    QByteArray value(const pugi::xml_attribute& attribute) const {
        const QByteArrayView text = raw(attribute);
        const qsizetype at = offsetOf(attribute.value());
        if (text.contains('<')) fail(QStringLiteral("'<' inside an attribute value"), at);
        return replaceReferences(
            text, [&](const QString& what, qsizetype offset) { fail(what, at + offset); });
    }

    QByteArray required(const pugi::xml_node& node, const char* name) const {
        const pugi::xml_attribute found = node.attribute(name);
        if (!found) {
            fail(QStringLiteral("attribute %1 is missing").arg(QLatin1StringView(name)),
                 offsetOf(node));
        }
        return value(found);
    }

    void checkRoot(const pugi::xml_node& root) const {
        if (required(root, formatAttribute) != formatName)
            fail(QStringLiteral("this is not a Zephrane data packet"), offsetOf(root));
        if (required(root, versionAttribute) != formatVersion)
            fail(QStringLiteral("unknown format version"), offsetOf(root));
    }

    void readField(const pugi::xml_node& node) {
        const qsizetype at = offsetOf(node);
        const QByteArray name = required(node, nameAttribute);
        const QByteArray kindText = required(node, kindAttribute);
        if (!isFieldName(name) || name.size() > maxFieldNameBytes)
            fail(QStringLiteral("bad field name \"%1\"").arg(quoted(QString::fromUtf8(name))), at);
        const std::optional<FieldKind> kind = kindFromName(QString::fromUtf8(kindText));
        if (!kind) {
            fail(QStringLiteral("unknown field kind \"%1\"")
                     .arg(quoted(QString::fromUtf8(kindText))),
                 at);
        }
        int width = 0;
        if (isTextKind(*kind)) {
            const QByteArray widthText = required(node, widthAttribute);
            const std::optional<qint32> declared =
                integerOfText(std::string_view(widthText.data(), size_t(widthText.size())));
            width = declared.value_or(0);
            if (width < 1 || width > maxTextWidth) {
                fail(QStringLiteral("bad width \"%1\"").arg(quoted(QString::fromUtf8(widthText))),
                     at);
            }
        }
        if (packet_.fields.size() >= size_t(maxPacketFields))
            fail(QStringLiteral("more than %1 fields").arg(maxPacketFields), at);
        for (const FieldDef& other : packet_.fields) {
            if (other.name.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0)
                fail(QStringLiteral("field '%1' is declared twice").arg(quoted(other.name)), at);
        }
        packet_.fields.push_back(FieldDef{QString::fromUtf8(name), *kind, width});
        fieldIndex_.emplace(name.toStdString(), int(packet_.fields.size()) - 1);
        refuseChildren(node);
    }

    QByteArray decodedBase64(const pugi::xml_attribute& attribute) const {
        const QByteArrayView text = raw(attribute);
        QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromRawData(text.data(), text.size()),
            QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        // Qt takes base64 without its "=" padding too; the form always pads.
        if (!decoded || text.size() % 4 != 0)
            fail(QStringLiteral("bad base64 data"), offsetOf(attribute.value()));
        return std::move(decoded.decoded);
    }

    Value valueOf(const pugi::xml_attribute& attribute, FieldKind kind, bool encoded) const {
        if (encoded || isBlobKind(kind)) return Value::ofBytes(decodedBase64(attribute));
        if (kind == FieldKind::Integer) {
            const QByteArray text = value(attribute);
            const std::optional<qint32> number =
                integerOfText(std::string_view(text.data(), size_t(text.size())));
            if (!number) {
                fail(QStringLiteral("bad integer \"%1\"").arg(quoted(QString::fromUtf8(text))),
                     offsetOf(attribute.value()));
            }
            return Value::ofInteger(*number);
        }
        return Value::ofBytes(value(attribute));
    }

    void readRecord(const pugi::xml_node& node) {
        const qint64 number = qint64(packet_.records.size()) + 1;
        const qint64 before = budget_.used();
        if (!budget_.takeRecord(int(packet_.fields.size()), fileBytes()))
            fail(QLatin1StringView(overBudget), offsetOf(node));
        Record record(packet_.fields.size());
        std::vector<bool> given(packet_.fields.size(), false);
        for (pugi::xml_attribute attribute : node.attributes()) {
            std::string_view name = attribute.name();
            const bool encoded = name.ends_with(
                std::string_view(encodedSuffix.data(), size_t(encodedSuffix.size())));
            if (encoded) name.remove_suffix(size_t(encodedSuffix.size()));
            const auto found = fieldIndex_.find(name);
            if (found == fieldIndex_.end() ||
                (encoded && !isTextKind(packet_.fields[size_t(found->second)].kind))) {
                fail(QStringLiteral("attribute %1 names no field")
                         .arg(quoted(QString::fromUtf8(attribute.name()))),
                     offsetOf(attribute.name()));
            }
            const size_t index = size_t(found->second);
            if (given[index]) {
                fail(QStringLiteral("field %1 is given twice")
                         .arg(quoted(QString::fromUtf8(name.data(), qsizetype(name.size())))),
                     offsetOf(attribute.name()));
            }
            given[index] = true;
            if (!budget_.takeBytes(raw(attribute).size(), fileBytes()))
                fail(QLatin1StringView(overBudget), offsetOf(attribute.value()));
            const FieldDef& field = packet_.fields[index];
            record[index] = valueOf(attribute, field.kind, encoded);
            if (isTextKind(field.kind) && !fitsWidth(field, record[index].bytes()))
                fail(valueTooLong(field, number), offsetOf(attribute.value()));
        }
        refuseChildren(node);
        packet_.records.push_back(std::move(record));
        heldByRecords_ += budget_.used() - before;
    }

    QIODevice& device_;
    const QString& fileName_;
    const qint64 pieceBytes_;
    const qint64 fileSize_;  // 0 for a stream, whose size is known once it is read
    qint64 readSoFar_ = 0;
    XmlPieceScanner scanner_;
    QByteArrayView text_;       // the piece as it was read, for the places that messages name
    qsizetype start_ = 0;       // where the piece starts in the copy
    qint64 linesBefore_ = 0;    // line breaks before the piece
    qint64 columnsBefore_ = 0;  // bytes of the piece's first line before it
    QByteArray buffer_;         // the copy that the parser cuts up
    pugi::xml_document document_;
    LoadBudget budget_;
    qint64 heldByRecords_ = 0;  // what the piece's records hold of the budget
    DataPacket packet_;
    std::map<std::string, int, std::less<>> fieldIndex_;
};

}  // namespace

DataPacket readXmlPacket(QIODevice& device, const QString& fileName, qint64 pieceBytes) {
    return PacketReader(device, fileName, pieceBytes).read();
}

DataPacket readXmlPacket(QByteArrayView bytes, const QString& fileName, qint64 pieceBytes) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return readXmlPacket(buffer, fileName, pieceBytes);
}

}  // namespace zephrane
