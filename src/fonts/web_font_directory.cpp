#include "fonts/web_font_directory.h"

#include "core/error.h"

#include <QtEndian>

#include <limits>

namespace zephrane::fonts {
namespace {

// The headers: WOFF's 44 bytes, WOFF2's 48; both give the file's length at byte 8 and the
// table count at byte 12, and end with the places of the metadata and private blocks.
constexpr qint64 woffHeaderBytes = 44;
constexpr qint64 woff2HeaderBytes = 48;
constexpr qint64 woffRecordBytes = 20;  // tag, offset, compressed and original length, sum

QString cutShort(const QString& part, qint64 held, qint64 declared) {
    return QStringLiteral("is cut short: %1 holds %2 of its %3 bytes")
        .arg(part, counted(held), counted(declared));
}

QString tableName(quint32 tag) {
    const char bytes[4] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)};
    return QStringLiteral("\"%1\"").arg(quoted(QString::fromLatin1(bytes, 4)));
}

// Reads the file from its start, each read bounded by its end.
class Reader {
  public:
    explicit Reader(QByteArrayView file) : file_(file) {}

    qint64 at() const { return at_; }
    bool ends() const { return failed_; }
    quint32 u8() { return take(1) ? uchar(file_[at_ - 1]) : 0; }
    quint32 u16() { return take(2) ? qFromBigEndian<quint16>(file_.data() + at_ - 2) : 0; }
    quint32 u32() { return take(4) ? qFromBigEndian<quint32>(file_.data() + at_ - 4) : 0; }
    // WOFF2's variable-length numbers: UIntBase128 (at most five bytes, no leading zero, at
    // most 32 bits) and 255UInt16; false when malformed.
    bool base128(quint32& value) {
        quint64 sum = 0;
        for (int byte = 0; byte < 5; ++byte) {
            const quint32 next = u8();
            if (failed_ || (byte == 0 && next == 0x80)) return false;
            sum = (sum << 7) | (next & 0x7F);
            if (sum > std::numeric_limits<quint32>::max()) return false;
            if ((next & 0x80) == 0) {
                value = quint32(sum);
                return true;
            }
        }
        return false;
    }
    quint32 u255() {
        const quint32 code = u8();
        if (code == 253) return u16();
        if (code == 254) return 253 * 2 + u8();
        if (code == 255) return 253 + u8();
        return code;
    }

  private:
    bool take(qint64 bytes) {
        if (failed_ || file_.size() - at_ < bytes) {
            failed_ = true;
            return false;
        }
        at_ += bytes;
        return true;
    }
    QByteArrayView file_;
    qint64 at_ = 0;
    bool failed_ = false;
};

// What lies of [at, at + length) within the file.
qint64 heldOf(QByteArrayView file, qint64 at, qint64 length) {
    return qBound<qint64>(0, file.size() - at, length);
}

// The metadata and private blocks that end both headers: the first that runs past the end.
std::optional<QString> blocksProblem(QByteArrayView file, qint64 header) {
    const struct {
        qint64 at;
        const char* name;
    } blocks[] = {{header - 20, "its metadata"}, {header - 8, "its private data"}};
    for (const auto& block : blocks) {
        const qint64 offset = qFromBigEndian<quint32>(file.data() + block.at);
        const qint64 length = qFromBigEndian<quint32>(file.data() + block.at + 4);
        if (length > 0 && offset + length > file.size()) {
            return cutShort(QString::fromLatin1(block.name), heldOf(file, offset, length), length);
        }
    }
    return std::nullopt;
}

// The length the header declares beside the file's.
std::optional<QString> lengthProblem(QByteArrayView file) {
    const qint64 declared = qFromBigEndian<quint32>(file.data() + 8);
    if (declared > file.size())
        return QStringLiteral("is cut short: it holds %1 of the %2 bytes its header declares")
            .arg(counted(file.size()), counted(declared));
    if (declared < file.size())
        return QStringLiteral("is malformed: it holds %1 bytes, its header declares %2")
            .arg(counted(file.size()), counted(declared));
    return std::nullopt;
}

std::optional<QString> woffProblem(QByteArrayView file) {
    if (file.size() < woffHeaderBytes)
        return cutShort(QStringLiteral("its header"), file.size(), woffHeaderBytes);
    const qint64 tables = qFromBigEndian<quint16>(file.data() + 12);
    const qint64 directoryBytes = woffRecordBytes * tables;
    if (heldOf(file, woffHeaderBytes, directoryBytes) < directoryBytes) {
        return cutShort(QStringLiteral("its table directory"),
                        heldOf(file, woffHeaderBytes, directoryBytes), directoryBytes);
    }
    // Of the tables that run past the end, the one the file ends in: the first of them.
    qint64 cutAt = std::numeric_limits<qint64>::max();
    qint64 cutRecord = -1;
    for (qint64 table = 0; table < tables; ++table) {
        const char* record = file.data() + woffHeaderBytes + woffRecordBytes * table;
        const qint64 offset = qFromBigEndian<quint32>(record + 4);
        const qint64 length = qFromBigEndian<quint32>(record + 8);
        if (length > 0 && offset + length > file.size() && offset < cutAt) {
            cutAt = offset;
            cutRecord = woffHeaderBytes + woffRecordBytes * table;
        }
    }
    if (cutRecord >= 0) {
        const qint64 length = qFromBigEndian<quint32>(file.data() + cutRecord + 8);
        return cutShort(QStringLiteral("its table %1")
                            .arg(tableName(qFromBigEndian<quint32>(file.data() + cutRecord))),
                        heldOf(file, cutAt, length), length);
    }
    if (std::optional<QString> problem = blocksProblem(file, woffHeaderBytes)) return problem;
    return lengthProblem(file);
}

// WOFF2's directory: a flags byte a table (its tag's number among the known tags, or 63 and the
// tag itself; its transform in the top two bits), its original length, and its transformed
// length when the transform is not the null one (glyf and loca: version 3; the others: 0).
std::optional<QString> woff2Problem(QByteArrayView file) {
    if (file.size() < woff2HeaderBytes)
        return cutShort(QStringLiteral("its header"), file.size(), woff2HeaderBytes);
    const QString malformed = QStringLiteral("is malformed: its table directory does not read");
    Reader reader(file);
    reader.u32();  // signature
    const quint32 flavour = reader.u32();
    reader.u32();  // length
    const quint32 tables = reader.u16();
    reader.u16();
    reader.u32();  // the unpacked font's size
    const qint64 compressed = reader.u32();
    Reader directory(file.sliced(woff2HeaderBytes));
    constexpr quint32 glyf = 10;
    constexpr quint32 loca = 11;
    constexpr quint32 ownTag = 63;
    for (quint32 table = 0; table < tables && !directory.ends(); ++table) {
        const quint32 flags = directory.u8();
        const quint32 known = flags & 0x3F;
        const quint32 transform = flags >> 6;
        if (known == ownTag) directory.u32();
        quint32 length = 0;
        if (!directory.base128(length) && !directory.ends()) return malformed;
        const bool nullTransform =
            (known == glyf || known == loca) ? transform == 3 : transform == 0;
        if (!nullTransform && !directory.base128(length) && !directory.ends()) return malformed;
    }
    if (flavour == qFromBigEndian<quint32>("ttcf")) {
        directory.u32();  // the collection's version
        const quint32 fonts = directory.u255();
        for (quint32 font = 0; font < fonts && !directory.ends(); ++font) {
            const quint32 indices = directory.u255();
            directory.u32();  // the face's flavour
            for (quint32 index = 0; index < indices && !directory.ends(); ++index)
                directory.u255();
        }
    }
    if (directory.ends()) {
        return QStringLiteral("is cut short: it ends in its table directory, at byte %1")
            .arg(counted(file.size()));
    }
    const qint64 start = woff2HeaderBytes + directory.at();
    if (heldOf(file, start, compressed) < compressed) {
        return cutShort(QStringLiteral("the compressed data of its %1 tables").arg(tables),
                        heldOf(file, start, compressed), compressed);
    }
    if (std::optional<QString> problem = blocksProblem(file, woff2HeaderBytes)) return problem;
    return lengthProblem(file);
}

}  // namespace

std::optional<QString> webFontProblem(QByteArrayView file) {
    if (file.startsWith(woffTag)) return woffProblem(file);
    return woff2Problem(file);
}

}  // namespace zephrane::fonts
