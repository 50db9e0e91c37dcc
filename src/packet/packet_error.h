#pragma once

#include "core/error.h"

#include <QByteArrayView>

namespace zephrane {

// "Damaged data-packet file "<name>": <what> (<where>)".
[[noreturn]] void failDamagedPacket(const QString& fileName, const QString& what,
                                    const QString& where);

// Where a byte offset lies: "byte N".
QString byteOffsetPlace(qsizetype offset);

// Where a byte offset of a text lies: "line L, column C" (both from 1, columns in bytes).
QString textPlace(QByteArrayView text, qsizetype offset);

}  // namespace zephrane
