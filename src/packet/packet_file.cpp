/*
 * Tells the two forms of a data-packet file apart and passes each load or save to the matching
 * reader or writer. Loading goes by the file's first bytes, saving by the extension of its name,
 * so a binary packet named "a.xml" still loads as binary. The record-set functions at the end
 * build on these: one saves a set, one replaces its records, and one walks a file's records
 * without putting them into a set.
 */
#include "packet/packet_file.h"

#include "core/error.h"
#include "packet/binary_packet.h"
#include "packet/packet_error.h"
#include "packet/xml_packet.h"

#include <QBuffer>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace zephrane {
namespace {

// The form a file begins; a file that can begin neither is refused before a stream is read to
// its end.
DataPacketForm formOfFile(QIODevice& device, const QString& fileName) {
    // Peeking leaves the bytes in the device, because the reader chosen next starts again from the
    // first byte and checks the mark itself.
    const QByteArray start = device.peek(64);
    if (start.isEmpty()) failNotAPacket(fileName, QStringLiteral("it is empty"));
    const std::optional<DataPacketForm> form = formOfStart(start);
    if (!form) failNotAPacket(fileName, QStringLiteral("it begins with neither form's mark"));
    return *form;
}

DataPacket readPacket(QIODevice& device, const QString& fileName) {
    if (formOfFile(device, fileName) == DataPacketForm::Binary)
        return readBinaryPacket(device, fileName);
    return readXmlPacket(device, fileName);
}

}  // namespace

std::optional<DataPacketForm> formOfStart(QByteArrayView start) {
    if (start.isEmpty()) return std::nullopt;
    if (start.startsWith(binaryPacketMagic)) return DataPacketForm::Binary;
    // The XML form begins with "<", after a byte-order mark and white space.
    if (start.startsWith("\xEF\xBB\xBF")) start = start.sliced(3);
    const auto text = std::find_if(start.begin(), start.end(), [](char c) {
        return c != ' ' && c != '\t' && c != '\r' && c != '\n';
    });
    // Reaching the end means only white space was seen, which passes as XML: the "<" may lie
    // beyond the 64 bytes peeked at.
    if (text != start.end() && *text != '<') return std::nullopt;
    return DataPacketForm::Xml;
}

DataPacketForm formForFileName(const QString& fileName) {
    return QFileInfo(fileName).suffix().compare(u"xml", Qt::CaseInsensitive) == 0
               ? DataPacketForm::Xml
               : DataPacketForm::Binary;
}

DataPacket readDataPacket(const QByteArray& bytes, const QString& fileName) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readPacket(buffer, fileName);
}

DataPacket readPacketFile(const QString& fileName, InputFile::Kind kind) {
    InputFile file(fileName, kind, InputFile::Reads::Small);
    return readPacket(file, fileName);
}

PendingFile pendingPacketFile(const QString& fileName, const std::vector<FieldDef>& fields,
                              const std::vector<Record>& records) {
    const DataPacketForm form = formForFileName(fileName);
    return PendingFile(fileName, [&](QIODevice& device) {
        if (form == DataPacketForm::Xml)
            writeXmlPacket(device, fields, records);
        else
            writeBinaryPacket(device, fields, records);
    });
}

void saveToFile(RecordSet& set, const QString& fileName) {
    if (!set.isActive())
        throw Error(QStringLiteral("%1: there is nothing to save yet").arg(set.name()));
    // Must come before storedRecords() is taken, or the values still being edited would be missing
    // from the file.
    set.postPending();
    pendingPacketFile(fileName, set.fields(), set.storedRecords()).commit();
}

void forEachRecord(const RecordSet& layout, const QString& fileName,
                   const std::function<void(const Record&, qsizetype)>& each) {
    std::vector<int> sources;
    qsizetype count = 0;
    Record record;  // one record's room, used again for each
    // Puts a stored record into the layout's field order: with sources {2, 0}, a stored (a, b, c)
    // reaches `each` as (c, a). The next call overwrites that record, so `each` must copy what it
    // keeps.
    auto project = [&](const Record& stored) {
        record.clear();
        for (int source : sources)
            record.push_back(stored[size_t(source)]);
        each(record, count);
    };
    InputFile file(fileName, InputFile::Kind::Stream, InputFile::Reads::Small);
    std::vector<FieldDef> fields;
    if (formOfFile(file, fileName) == DataPacketForm::Binary) {
        // The fields callback runs before the first record, so `sources` and `count` are set when
        // project() needs them. Damage further on is found only after `each` has had the earlier
        // records.
        readBinaryRecords(
            file, fileName,
            [&](const std::vector<FieldDef>& stored, quint32 recordCount) {
                sources = layout.fieldSources(stored, &fields);
                count = qsizetype(recordCount);
            },
            [&](Record&& stored) { project(stored); }, false);
        return;
    }
    // The XML form is read whole first, so damage fails before `each` is called at all.
    const DataPacket packet = readXmlPacket(file, fileName);
    sources = layout.fieldSources(packet.fields, &fields);
    count = qsizetype(packet.records.size());
    for (const Record& stored : packet.records)
        project(stored);
}

void loadFromFile(RecordSet& set, const QString& fileName, InputFile::Kind kind) {
    // The file is read completely before the set is touched, so a damaged one throws with the old
    // records still in place.
    set.openFrom(readPacketFile(fileName, kind));
}

}  // namespace zephrane
