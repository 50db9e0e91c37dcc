#include "packet/binary_packet.h"

#include "packet/packet_error.h"
#include "packet/packet_limits.h"
#include "packet/packet_output.h"

#include "core/job_control.h"

#include <QtEndian>

namespace zephrane {
namespace {

constexpr quint16 formatVersion = 1;

// Kind codes of the binary form.
quint8 kindCode(FieldKind kind) {
    return quint8(kind) + 1;
}
std::optional<FieldKind> kindOfCode(quint8 code) {
    if (code < 1 || code > quint8(FieldKind::Graphic) + 1) return std::nullopt;
    return FieldKind(code - 1);
}

// Reads the binary form front to back; every read checks that the bytes are there.
class Reader {
  public:
    // A reader that keeps what it reads holds it to the load's budget.
    Reader(QIODevice& device, const QString& fileName, bool budgeted)
        : device_(device),
          fileName_(fileName),
          budgeted_(budgeted),
          size_(device.isSequential() ? -1 : device.size() - device.pos()) {}

    [[noreturn]] void fail(const QString& what, qint64 at) const {
        failDamagedPacket(fileName_, what, byteOffsetPlace(at));
    }
    [[noreturn]] void fail(const QString& what) const { fail(what, position_); }

    qint64 position() const { return position_; }
    // What is left, or -1 when that is not known before reading it (a pipe).
    qint64 remaining() const { return size_ < 0 ? -1 : size_ - position_; }
    // The file's size when known, else what has been read of it.
    qint64 seenSize() const { return remaining() < 0 ? position() : position() + remaining(); }

    void read(char* into, qint64 count, const char* what) {
        if ((remaining() >= 0 && count > remaining()) || !readFully(into, count))
            fail(QStringLiteral("%1 runs past the end of the file").arg(QLatin1StringView(what)));
    }

    QByteArray bytes(qint64 count, const char* what) {
        if (remaining() >= 0 && count > remaining()) read(nullptr, count, what);  // fails first
        // From a pipe the length cannot be held against the file: the value grows as its bytes
        // come, doubling its room, so that only bytes that are there take memory.
        constexpr qint64 piece = 1 << 20;
        QByteArray bytes;
        while (bytes.size() < count) {
            const qint64 size = remaining() >= 0 ? count : qMin(count, bytes.size() + piece);
            if (size > bytes.capacity()) {
                const qint64 room =
                    remaining() >= 0 ? size : qMin(count, qMax(size, 2 * bytes.capacity()));
                if (budgeted_ && !budget_.takeBytes(room, seenSize()))
                    fail(QLatin1StringView(overBudget));
                bytes.reserve(qsizetype(room));
            }
            const qsizetype at = bytes.size();
            bytes.resize(qsizetype(size));
            read(bytes.data() + at, size - at, what);
        }
        return bytes;
    }

    // Bytes that may not be there: false when they are not, without failing.
    bool readIfThere(char* into, qint64 count) {
        return (remaining() < 0 || count <= remaining()) && readFully(into, count);
    }

    void takeRecord(int fields) {
        // A job loading a large file shows how far it is, and stops within a record.
        JobControl::current().report(position(), seenSize());
        JobControl::current().stopIfRequested();
        if (budgeted_ && !budget_.takeRecord(fields, seenSize()))
            fail(QLatin1StringView(overBudget));
    }

    template <typename Number>
    Number number(const char* what) {
        char bytes[sizeof(Number)];
        read(bytes, sizeof bytes, what);
        return qFromLittleEndian<Number>(bytes);
    }

  private:
    // A pipe gives its bytes as they come: a short read is not yet the end.
    bool readFully(char* into, qint64 count) {
        for (qint64 done = 0; done < count;) {
            const qint64 got = device_.read(into + done, count - done);
            if (got < 0)
                failDamagedPacket(fileName_, device_.errorString(), byteOffsetPlace(position_));
            if (got == 0) return false;
            done += got;
            position_ += got;
        }
        return true;
    }

    QIODevice& device_;
    const QString& fileName_;
    bool budgeted_;
    qint64 size_;  // -1 when not known before reading (a pipe)
    qint64 position_ = 0;
    LoadBudget budget_;
};

FieldDef readField(Reader& in, const std::vector<FieldDef>& earlier) {
    const qsizetype start = in.position();
    const quint8 code = in.number<quint8>("a field's kind");
    const std::optional<FieldKind> kind = kindOfCode(code);
    if (!kind) in.fail(QStringLiteral("unknown field kind %1").arg(code), start);
    const quint16 nameLength = in.number<quint16>("a field's name length");
    if (nameLength == 0 || nameLength > maxFieldNameBytes)
        in.fail(QStringLiteral("a field name of %1 bytes").arg(nameLength), start);
    const QString name = QString::fromUtf8(in.bytes(nameLength, "a field's name"));
    const quint32 width = in.number<quint32>("a field's width");
    if (isTextKind(*kind) ? (width < 1 || width > quint32(maxTextWidth)) : width != 0)
        in.fail(
            QStringLiteral("field '%1' has the width %2").arg(quoted(name), QString::number(width)),
            start);
    for (const FieldDef& other : earlier) {
        if (other.name.compare(name, Qt::CaseInsensitive) == 0)
            in.fail(QStringLiteral("field '%1' is declared twice").arg(quoted(name)), start);
    }
    return FieldDef{name, *kind, int(width)};
}

Value readValue(Reader& in, const FieldDef& field, quint32 record) {
    if (field.kind == FieldKind::Integer)
        return Value::ofInteger(in.number<qint32>("an integer value"));
    const qint64 start = in.position();
    const quint32 length = in.number<quint32>("a value's length");
    // A text longer than its field is refused before its bytes take memory where its length
    // alone shows it.
    if (isTextKind(field.kind) && length > maxValueBytes(field))
        in.fail(valueTooLong(field, record), start);
    QByteArray bytes = in.bytes(length, "a value");
    if (isTextKind(field.kind) && !fitsWidth(field, bytes))
        in.fail(valueTooLong(field, record), start);
    return Value::ofBytes(std::move(bytes));
}

}  // namespace

void writeBinaryPacket(QIODevice& device, const std::vector<FieldDef>& fields,
                       const std::vector<Record>& records) {
    PacketOutput out(device);
    out.append(binaryPacketMagic);
    out.number<quint16>(formatVersion);
    out.number<quint16>(quint16(fields.size()));
    for (const FieldDef& field : fields) {
        const QByteArray name = field.name.toUtf8();
        out.number<quint8>(kindCode(field.kind));
        out.number<quint16>(quint16(name.size()));
        out.append(name);
        out.number<quint32>(quint32(isTextKind(field.kind) ? field.width : 0));
    }
    out.number<quint32>(quint32(records.size()));

    QByteArray nullMap((qsizetype(fields.size()) + 7) / 8, Qt::Uninitialized);
    JobControl& job = JobControl::current();
    for (size_t done = 0; done < records.size(); ++done) {
        // A job saving a large set shows how far it is, and stops within a record.
        job.stopIfRequested();
        job.report(qint64(done), qint64(records.size()));
        const Record& record = records[done];
        nullMap.fill(0);
        for (size_t index = 0; index < fields.size(); ++index) {
            if (record[index].isNull()) nullMap[index / 8] |= char(1 << (index % 8));
        }
        out.append(nullMap);
        for (size_t index = 0; index < fields.size(); ++index) {
            const Value& value = record[index];
            if (value.isNull()) continue;
            if (fields[index].kind == FieldKind::Integer) {
                out.number<qint32>(value.integer());
            } else {
                out.number<quint32>(quint32(value.bytes().size()));
                out.append(value.bytes());
            }
        }
    }
    out.flush();
}

void readBinaryRecords(QIODevice& device, const QString& fileName,
                       const std::function<void(const std::vector<FieldDef>&, quint32)>& onFields,
                       const std::function<void(Record&&)>& onRecord, bool keepsRecords) {
    Reader in(device, fileName, keepsRecords);
    char mark[4] = {};
    if (!in.readIfThere(mark, sizeof mark) || QByteArrayView(mark, 4) != binaryPacketMagic)
        in.fail(QStringLiteral("the file does not start with the binary data-packet mark"), 0);
    const quint16 version = in.number<quint16>("the format version");
    if (version != formatVersion)
        in.fail(QStringLiteral("unknown format version %1").arg(version), in.position() - 2);
    const quint16 fieldCount = in.number<quint16>("the field count");
    if (fieldCount == 0 || fieldCount > maxPacketFields)
        in.fail(QStringLiteral("a packet of %1 fields").arg(fieldCount), in.position() - 2);

    std::vector<FieldDef> fields;
    for (int index = 0; index < fieldCount; ++index)
        fields.push_back(readField(in, fields));

    const qint64 countAt = in.position();
    const quint32 recordCount = in.number<quint32>("the record count");
    // Every record takes at least its null map, so a count that the file cannot back is damage,
    // found before anything is allocated for it.
    const qint64 nullMapSize = (qint64(fieldCount) + 7) / 8;
    if (in.remaining() >= 0 && qint64(recordCount) > in.remaining() / nullMapSize)
        in.fail(QStringLiteral("%1 records do not fit in the file").arg(recordCount), countAt);
    onFields(fields, recordCount);

    char nullMap[(maxPacketFields + 7) / 8];
    for (quint32 recordIndex = 0; recordIndex < recordCount; ++recordIndex) {
        in.read(nullMap, nullMapSize, "a record's null map");
        in.takeRecord(fieldCount);
        Record record;
        record.reserve(fieldCount);
        for (int index = 0; index < fieldCount; ++index) {
            const bool isNull = (quint8(nullMap[index / 8]) >> (index % 8)) & 1;
            record.push_back(isNull ? Value()
                                    : readValue(in, fields[size_t(index)], recordIndex + 1));
        }
        onRecord(std::move(record));
    }
    // A pipe has ended only when a read finds nothing more.
    const qint64 end = in.position();
    char more;
    if (in.readIfThere(&more, 1)) in.fail(QStringLiteral("bytes follow the last record"), end);
}

DataPacket readBinaryPacket(QIODevice& device, const QString& fileName) {
    DataPacket packet;
    readBinaryRecords(
        device, fileName,
        [&packet](const std::vector<FieldDef>& fields, quint32) {
            packet.fields = fields;
            packet.records.reserve(1 << 10);
        },
        [&packet](Record&& record) { packet.records.push_back(std::move(record)); }, true);
    return packet;
}

}  // namespace zephrane
