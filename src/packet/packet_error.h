#pragma once

#include "core/error.h"
#include "core/field.h"

#include <QByteArrayView>

namespace zephrane {

// "Damaged data-packet file "<name>": <what> (<where>)".
[[noreturn]] void failDamagedPacket(const QString& fileName, const QString& what,
                                    const QString& where);

// What is wrong with a text value longer than its field: "field 'Code' of record 2 is longer than
// its width of 128 bytes"; records are counted from 1.
QString valueTooLong(const FieldDef& field, qint64 record);

// Where a byte offset lies: "byte N".
QString byteOffsetPlace(qsizetype offset);

// Where a byte offset of a text lies: "line L, column C" (both from 1, columns in bytes). A text
// that is a later part of a file has `linesBefore` line breaks and its first line
// `columnsBefore` bytes before it.
QString textPlace(QByteArrayView text, qsizetype offset, qint64 linesBefore = 0,
                  qint64 columnsBefore = 0);

// "The file "<name>" is not a data-packet file: <why>".
[[noreturn]] void failNotAPacket(const QString& fileName, const QString& why);

}  // namespace zephrane
