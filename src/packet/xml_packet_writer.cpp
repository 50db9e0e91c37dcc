#include "packet/packet_output.h"
#include "packet/xml_form.h"
#include "packet/xml_packet.h"

#include "core/error.h"
#include "core/job_control.h"

#include <QStringDecoder>

#include <pugixml.hpp>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace zephrane {
namespace {

using namespace xml_form;

// Whether UTF-8 bytes are valid and hold only characters XML 1.0 allows.
bool isXmlText(QByteArrayView bytes) {
    for (char c : bytes) {
        const auto byte = uchar(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return false;
    return !text.contains(QChar(0xFFFE)) && !text.contains(QChar(0xFFFF));
}

// pugixml prints the elements one at a time into the save's output, so that the whole document
// never stands in memory beside the records.
class ElementPrinter : public pugi::xml_writer {
  public:
    explicit ElementPrinter(QIODevice& device) : out_(device) {}

    void write(const void* data, size_t size) override {
        out_.append(QByteArrayView(static_cast<const char*>(data), qsizetype(size)));
    }
    // The form's fixed frame around the printed elements: open and close tags (with attributes
    // that need no escapes), each on its own line.
    void openTag(QByteArrayView name,
                 std::initializer_list<std::pair<QByteArrayView, QByteArrayView>> attributes = {}) {
        QByteArray tag = '<' + name.toByteArray();
        for (const auto& [attribute, value] : attributes)
            tag += ' ' + attribute.toByteArray() + "=\"" + value.toByteArray() + '"';
        out_.append(tag + ">\n");
    }
    void closeTag(QByteArrayView name) { out_.append("</" + name.toByteArray() + ">\n"); }
    void printLine(const pugi::xml_node& element, bool escape = true) {
        const unsigned flags = pugi::format_raw | (escape ? 0 : pugi::format_no_escapes);
        element.print(*this, "", flags, pugi::encoding_utf8);
        out_.append("\n");
    }
    void flush() { out_.flush(); }

  private:
    PacketOutput out_;
};

void setBase64(pugi::xml_attribute attribute, const QByteArray& bytes) {
    const QByteArray encoded = bytes.toBase64();
    attribute.set_value(encoded.constData(), size_t(encoded.size()));
}

bool needsEscapes(QByteArrayView text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        return c == '&' || c == '<' || c == '>' || c == '"' || c == '\t' || c == '\n' || c == '\r';
    });
}

// Adds the value's attribute; returns whether its text holds characters to escape.
bool setValue(pugi::xml_node record, const QByteArray& name, const Value& value, FieldKind kind) {
    if (kind == FieldKind::Integer) {
        record.append_attribute(name.constData()).set_value(value.integer());
    } else if (isBlobKind(kind)) {
        setBase64(record.append_attribute(name.constData()), value.bytes());
    } else if (isXmlText(value.bytes())) {
        record.append_attribute(name.constData())
            .set_value(value.bytes().constData(), size_t(value.bytes().size()));
        return needsEscapes(value.bytes());
    } else {
        setBase64(record.append_attribute((name + encodedSuffix.toByteArray()).constData()),
                  value.bytes());
    }
    return false;
}

}  // namespace

void writeXmlPacket(QIODevice& device, const std::vector<FieldDef>& fields,
                    const std::vector<Record>& records) {
    std::vector<QByteArray> names;
    for (const FieldDef& field : fields) {
        names.push_back(field.name.toUtf8());
        if (!isFieldName(names.back())) {
            throw Error(QStringLiteral("The field name \"%1\" cannot be written in the XML form")
                            .arg(quoted(field.name)));
        }
    }
    ElementPrinter printer(device);
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("UTF-8");
    printer.printLine(declaration);
    printer.openTag(rootElement,
                    {{formatAttribute, formatName}, {versionAttribute, formatVersion}});
    printer.openTag(fieldsElement);

    pugi::xml_node field = document.append_child(fieldElement);
    for (size_t index = 0; index < fields.size(); ++index) {
        field.remove_attributes();
        field.append_attribute(nameAttribute).set_value(names[index].constData());
        field.append_attribute(kindAttribute)
            .set_value(kindName(fields[index].kind).toUtf8().constData());
        if (isTextKind(fields[index].kind))
            field.append_attribute(widthAttribute).set_value(fields[index].width);
        printer.printLine(field);
    }
    printer.closeTag(fieldsElement);
    printer.openTag(recordsElement);

    // One element, its attributes made anew for each record. Numbers and base64 hold nothing to
    // escape, and pugixml's escaping pass over a record's pictures took a fifth of the save, so
    // it runs only for records whose texts need it.
    pugi::xml_node record = document.append_child(recordElement);
    JobControl& job = JobControl::current();
    for (size_t done = 0; done < records.size(); ++done) {
        // A job saving a large set shows how far it is, and stops within a record.
        job.stopIfRequested();
        job.report(qint64(done), qint64(records.size()));
        const Record& values = records[done];
        record.remove_attributes();
        bool escape = false;
        for (size_t index = 0; index < fields.size(); ++index) {
            if (!values[index].isNull())
                escape |= setValue(record, names[index], values[index], fields[index].kind);
        }
        printer.printLine(record, escape);
    }
    printer.closeTag(recordsElement);
    printer.closeTag(rootElement);
    printer.flush();
}

}  // namespace zephrane
