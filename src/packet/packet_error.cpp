/*
 * Words the errors about data-packet files: some functions build a text or a place for a message,
 * the others throw it as an Error.
 */
#include "packet/packet_error.h"

#include "core/file_reader.h"

#include <algorithm>

namespace zephrane {

void failDamagedPacket(const QString& fileName, const QString& what, const QString& where) {
    throw Error(QStringLiteral("Damaged data-packet file \"%1\": %2 (%3)")
                    .arg(fileName.isEmpty() ? QString() : quoted(fullPath(fileName)), what, where));
}

QString valueTooLong(const FieldDef& field, qint64 record) {
    // One arg() call fills all four places in a single pass, so a "%2" inside a field's name stays
    // as it is.
    return QStringLiteral("field '%1' of record %2 is longer than its width of %3 %4")
        .arg(quoted(field.name), QString::number(record), QString::number(field.width),
             field.kind == FieldKind::String ? QStringLiteral("bytes")
                                             : QStringLiteral("UTF-16 units"));
}

QString byteOffsetPlace(qsizetype offset) {
    return QStringLiteral("byte %1").arg(offset);
}

QString textPlace(QByteArrayView text, qsizetype offset, qint64 linesBefore, qint64 columnsBefore) {
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    const QByteArrayView before = text.first(offset);
    const qsizetype breaks = before.count('\n');
    const qint64 column =
        breaks > 0 ? offset - (before.lastIndexOf('\n') + 1) : columnsBefore + offset;
    return QStringLiteral("line %1, column %2").arg(linesBefore + breaks + 1).arg(column + 1);
}

void failNotAPacket(const QString& fileName, const QString& why) {
    throw Error(QStringLiteral("The file \"%1\" is not a data-packet file: %2")
                    .arg(quoted(fullPath(fileName)), why));
}

}  // namespace zephrane
