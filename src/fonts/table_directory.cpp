#include "fonts/table_directory.h"

#include "core/error.h"
#include "fonts/web_font_directory.h"

#include <QtEndian>

#include <limits>

namespace zephrane::fonts {
namespace {

// A collection's header: its tag, version and face count, then an offset for each face.
constexpr qint64 collectionHeaderBytes = 12;
// A face's directory: its version tag, table count and search fields, then a record a table.
constexpr qint64 directoryHeaderBytes = 12;
constexpr qint64 tableRecordBytes = 16;

quint32 word32(QByteArrayView file, qint64 at) {
    return qFromBigEndian<quint32>(file.data() + at);
}

QString cutShort(const QString& part, qint64 held, qint64 declared) {
    return QStringLiteral("is cut short: %1 holds %2 of its %3 bytes")
        .arg(part, counted(held), counted(declared));
}

// What lies of [at, at + length) within the file.
qint64 heldOf(QByteArrayView file, qint64 at, qint64 length) {
    return qBound<qint64>(0, file.size() - at, length);
}

}  // namespace

bool isFontVersionTag(QByteArrayView tag) {
    return tag == QByteArrayView("\0\1\0\0", 4) || tag == "true" || tag == "OTTO";
}

std::optional<QString> tableDirectoryProblem(QByteArrayView file, unsigned face) {
    const QString notFont = QStringLiteral(
        "is not a font that is read here (TrueType, OpenType, a collection of them, WOFF or "
        "WOFF2)");
    // A web font's face count is FreeType's to tell, once it has unpacked the whole file.
    if (file.startsWith(woffTag) || file.startsWith(woff2Tag)) return webFontProblem(file);
    if (file.size() < 4 || !(isFontVersionTag(file.first(4)) || file.first(4) == collectionTag))
        return notFont;
    qint64 directory = 0;
    QString directoryName = QStringLiteral("its table directory");
    if (file.first(4) == collectionTag) {
        if (file.size() < collectionHeaderBytes)
            return cutShort(QStringLiteral("its collection header"), file.size(),
                            collectionHeaderBytes);
        const qint64 faces = word32(file, 8);
        const qint64 header = collectionHeaderBytes + 4 * faces;
        if (file.size() < header)
            return cutShort(QStringLiteral("its collection header"), file.size(), header);
        if (face >= faces) return std::nullopt;
        directory = word32(file, collectionHeaderBytes + 4 * qint64(face));
        directoryName = QStringLiteral("the table directory of its face #%1").arg(face);
    }
    if (heldOf(file, directory, directoryHeaderBytes) < directoryHeaderBytes) {
        return cutShort(directoryName, heldOf(file, directory, directoryHeaderBytes),
                        directoryHeaderBytes);
    }
    if (!isFontVersionTag(file.sliced(directory, 4))) {
        return QStringLiteral("is malformed: its face #%1 is not a TrueType or OpenType font")
            .arg(face);
    }
    const qint64 tables = qFromBigEndian<quint16>(file.data() + directory + 4);
    const qint64 directoryBytes = directoryHeaderBytes + tableRecordBytes * tables;
    if (heldOf(file, directory, directoryBytes) < directoryBytes)
        return cutShort(directoryName, heldOf(file, directory, directoryBytes), directoryBytes);
    // Of the tables that run past the end, the one the file ends in: the first of them.
    qint64 cutAt = std::numeric_limits<qint64>::max();
    qint64 cutRecord = -1;
    for (qint64 table = 0; table < tables; ++table) {
        const qint64 record = directory + directoryHeaderBytes + tableRecordBytes * table;
        const qint64 offset = word32(file, record + 8);
        const qint64 length = word32(file, record + 12);
        if (length > 0 && offset + length > file.size() && offset < cutAt) {
            cutAt = offset;
            cutRecord = record;
        }
    }
    if (cutRecord < 0) return std::nullopt;
    const qint64 length = word32(file, cutRecord + 12);
    return cutShort(QStringLiteral("its table \"%1\"")
                        .arg(quoted(QString::fromLatin1(file.sliced(cutRecord, 4)))),
                    heldOf(file, cutAt, length), length);
}

}  // namespace zephrane::fonts
