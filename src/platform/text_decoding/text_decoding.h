#pragma once

#include <QByteArrayView>
#include <QString>

namespace zephrane {

// Decodes the bytes of a text file as a chart is read: a byte-order mark picks UTF-8, UTF-16 LE
// or UTF-16 BE (tested in that order, the mark itself dropped); without a mark the bytes are
// UTF-8 when they are valid UTF-8 and Windows-1252 otherwise. A NUL character ends the text.
// A marked UTF-8 file with an invalid sequence fails with the code-page mapping message.
QString decodeText(QByteArrayView bytes);

// Windows-1252, the legacy 8-bit code page: every byte maps to one character.
QString decodeWindows1252(QByteArrayView bytes);

}  // namespace zephrane
