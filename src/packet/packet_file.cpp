#include "packet/packet_file.h"

#include "core/error.h"
#include "core/file_reader.h"
#include "core/write_target.h"
#include "packet/binary_packet.h"
#include "packet/byte_source.h"
#include "packet/xml_packet.h"

#include <QFileInfo>
#include <QSaveFile>

namespace zephrane {

DataPacketForm formForFileName(const QString& fileName) {
    return QFileInfo(fileName).suffix().compare(u"xml", Qt::CaseInsensitive) == 0
               ? DataPacketForm::Xml
               : DataPacketForm::Binary;
}

DataPacket readDataPacket(QByteArrayView bytes, const QString& fileName) {
    if (bytes.startsWith(binaryPacketMagic)) return readBinaryPacket(bytes, fileName);
    return readXmlPacket(bytes, fileName);
}

void saveToFile(RecordSet& set, const QString& fileName) {
    if (!set.isActive()) return;
    // Unbuffered: the writer buffers itself, and this way every failed write is seen when it
    // happens (a buffered tail that fails only at commit would otherwise pass unnoticed).
    checkWriteTarget(fileName, LinkPolicy::Follow);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Error(cannotCreateFileMessage(fileName, file.errorString()));
    set.checkBrowseMode();
    try {
        if (formForFileName(fileName) == DataPacketForm::Xml)
            writeXmlPacket(file, set.fields(), set.storedRecords());
        else
            writeBinaryPacket(file, set.fields(), set.storedRecords());
    } catch (const Error& failure) {
        throw Error(QStringLiteral("Cannot write file \"%1\". %2")
                        .arg(fullPath(fileName), failure.message()));
    }
    if (!file.commit()) {
        throw Error(QStringLiteral("Cannot write file \"%1\". %2")
                        .arg(fullPath(fileName), file.errorString()));
    }
}

namespace {

DataPacket readXmlFrom(FileSource& source, const QString& fileName) {
    // What cannot begin XML is refused from its first bytes, before a stream is read to its end.
    const QByteArrayView start = source.peek(1);
    if (!start.isEmpty() && !QByteArrayView("<\xEF \t\r\n").contains(start[0]))
        readXmlPacket(start, fileName);
    return readXmlPacket(source.readRest(), fileName);
}

}  // namespace

void forEachRecord(const RecordSet& layout, const QString& fileName,
                   const std::function<void(const Record&)>& each) {
    std::vector<int> sources;
    auto project = [&](const Record& stored) {
        Record record;
        record.reserve(sources.size());
        for (int source : sources)
            record.push_back(stored[size_t(source)]);
        each(record);
    };
    FileReader file(fileName);
    FileSource source(file);
    if (source.peek(binaryPacketMagic.size()) == binaryPacketMagic) {
        std::vector<FieldDef> fields;
        readBinaryRecords(
            source, fileName,
            [&](const std::vector<FieldDef>& stored) {
                sources = layout.fieldSources(stored, &fields);
            },
            [&](Record&& stored) { project(stored); }, false);
        return;
    }
    // An empty file fails as loading it into a set that never held data fails.
    if (source.peek(1).isEmpty()) RecordSet(layout.name(), {}).open();
    const DataPacket packet = readXmlFrom(source, fileName);
    std::vector<FieldDef> fields;
    sources = layout.fieldSources(packet.fields, &fields);
    for (const Record& stored : packet.records)
        project(stored);
}

void loadFromFile(RecordSet& set, const QString& fileName) {
    set.close();
    FileReader file(fileName);
    FileSource source(file);
    // The binary form is read straight into its values; the XML form is parsed from the whole.
    const QByteArrayView start = source.peek(binaryPacketMagic.size());
    if (start.isEmpty()) {
        set.open();
        return;
    }
    if (start == binaryPacketMagic) {
        set.openFrom(readBinaryPacket(source, fileName));
        return;
    }
    set.openFrom(readXmlFrom(source, fileName));
}

}  // namespace zephrane
