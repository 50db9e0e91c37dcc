#include "packet/packet_file.h"

#include "core/error.h"
#include "core/write_target.h"
#include "packet/binary_packet.h"
#include "packet/xml_packet.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace zephrane {
namespace {

[[noreturn]] void failNotAPacket(const QString& fileName, const char* why) {
    throw Error(QStringLiteral("The file \"%1\" is not a data-packet file: %2")
                    .arg(quoted(fullPath(fileName)), QLatin1StringView(why)));
}

// The form a file begins; a file that can begin neither is refused before a stream is read to
// its end.
DataPacketForm formOfFile(QIODevice& device, const QString& fileName) {
    const QByteArray start = device.peek(64);
    if (start.isEmpty()) failNotAPacket(fileName, "it is empty");
    const std::optional<DataPacketForm> form = formOfStart(start);
    if (!form) failNotAPacket(fileName, "it begins with neither form's mark");
    return *form;
}

DataPacket readPacket(QIODevice& device, const QString& fileName) {
    if (formOfFile(device, fileName) == DataPacketForm::Binary)
        return readBinaryPacket(device, fileName);
    return readXmlPacket(device.readAll(), fileName);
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

namespace {

Error cannotWrite(const QString& fileName, const QString& reason) {
    return Error(cannotWriteFileMessage(fileName, reason));
}

}  // namespace

PendingPacketFile::PendingPacketFile(const QString& fileName, const std::vector<FieldDef>& fields,
                                     const std::vector<Record>& records)
    : fileName_(fileName) {
    checkWriteTarget(fileName);
    file_ = std::make_unique<QSaveFile>(fileName);
    if (!file_->open(QIODevice::WriteOnly))
        throw Error(cannotCreateFileMessage(fileName, file_->errorString()));
    // A write cut short leaves Qt without the system's reason; writing the rest again meets the
    // failure itself.
    auto failedWrite = [&] {
        file_->flush();
        return cannotWrite(fileName, file_->errorString());
    };
    try {
        if (formForFileName(fileName) == DataPacketForm::Xml)
            writeXmlPacket(*file_, fields, records);
        else
            writeBinaryPacket(*file_, fields, records);
    } catch (const Error& failure) {
        if (file_->error() == QFileDevice::NoError) throw cannotWrite(fileName, failure.message());
        throw failedWrite();
    }
    // commit() does not see a failure to write the buffer's last bytes (QTBUG-75077): the
    // buffer is flushed, and its failure seen, first.
    if (!file_->flush()) throw failedWrite();
}

PendingPacketFile::~PendingPacketFile() = default;
PendingPacketFile::PendingPacketFile(PendingPacketFile&&) noexcept = default;

void PendingPacketFile::commit() {
    if (!file_->commit()) throw cannotWrite(fileName_, file_->errorString());
}

void saveToFile(RecordSet& set, const QString& fileName) {
    if (!set.isActive())
        throw Error(QStringLiteral("%1: there is nothing to save yet").arg(set.name()));
    set.postPending();
    PendingPacketFile(fileName, set.fields(), set.storedRecords()).commit();
}

void forEachRecord(const RecordSet& layout, const QString& fileName,
                   const std::function<void(const Record&, qsizetype)>& each) {
    std::vector<int> sources;
    qsizetype count = 0;
    auto project = [&](const Record& stored) {
        Record record;
        record.reserve(sources.size());
        for (int source : sources)
            record.push_back(stored[size_t(source)]);
        each(record, count);
    };
    InputFile file(fileName, InputFile::Kind::Stream, InputFile::Reads::Small);
    std::vector<FieldDef> fields;
    if (formOfFile(file, fileName) == DataPacketForm::Binary) {
        readBinaryRecords(
            file, fileName,
            [&](const std::vector<FieldDef>& stored, quint32 recordCount) {
                sources = layout.fieldSources(stored, &fields);
                count = qsizetype(recordCount);
            },
            [&](Record&& stored) { project(stored); }, false);
        return;
    }
    const DataPacket packet = readXmlPacket(file.readAll(), fileName);
    sources = layout.fieldSources(packet.fields, &fields);
    count = qsizetype(packet.records.size());
    for (const Record& stored : packet.records)
        project(stored);
}

void loadFromFile(RecordSet& set, const QString& fileName, InputFile::Kind kind) {
    set.openFrom(readPacketFile(fileName, kind));
}

}  // namespace zephrane
