#pragma once

#include <QByteArrayView>
#include <QString>

namespace zephrane {

enum class TextEncoding {
    Utf8,
    Utf16LittleEndian,
    Utf16BigEndian,
    Utf32LittleEndian,
    Utf32BigEndian,
    Windows1252
};

// A chart file's bytes as they are to be read: the content after the byte-order mark, and its
// encoding.
struct EncodedText {
    QByteArrayView content;
    TextEncoding encoding = TextEncoding::Utf8;

    // Whether a character takes units of two or four bytes.
    bool isWide() const {
        return encoding != TextEncoding::Utf8 && encoding != TextEncoding::Windows1252;
    }
};

// The one rule by which a chart's bytes are read. A byte-order mark picks UTF-8, UTF-32 LE,
// UTF-16 LE, UTF-32 BE or UTF-16 BE (tested in that order, the mark dropped); without a mark the
// bytes are UTF-8 when they are valid UTF-8 and Windows-1252 otherwise. A NUL character fails
// the text, naming its line. A marked UTF-8 file with an invalid sequence fails.
EncodedText findEncoding(QByteArrayView bytes);

// Decodes content, or a piece of it cut between characters, in its encoding. A cut character at
// the end of wide text becomes U+FFFD.
QString decode(QByteArrayView content, TextEncoding encoding);

// Both at once: the text of a chart file's bytes; `used`, when given, is told the encoding.
QString decodeText(QByteArrayView bytes, TextEncoding* used = nullptr);

// What a reader of a chart read as Windows-1252 is told: its first line that is not UTF-8, as
// one stray byte turns every "—" of a UTF-8 chart into "â€”". Empty for any other encoding.
QString encodingNote(QByteArrayView content, TextEncoding encoding);

}  // namespace zephrane
