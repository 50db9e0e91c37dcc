#include "chart/text_decoding.h"

#include "core/error.h"

#include <QStringDecoder>

#include <array>
#include <cstring>

namespace zephrane {
namespace {

struct Mark {
    QByteArrayView bytes;
    TextEncoding encoding;
};

// In the order they are tested: UTF-32 LE's mark begins with UTF-16 LE's.
constexpr std::array<Mark, 5> marks = {{
    {QByteArrayView("\xEF\xBB\xBF", 3), TextEncoding::Utf8},
    {QByteArrayView("\xFF\xFE\x00\x00", 4), TextEncoding::Utf32LittleEndian},
    {QByteArrayView("\xFF\xFE", 2), TextEncoding::Utf16LittleEndian},
    {QByteArrayView("\x00\x00\xFE\xFF", 4), TextEncoding::Utf32BigEndian},
    {QByteArrayView("\xFE\xFF", 2), TextEncoding::Utf16BigEndian},
}};

// The mark has been dropped already: one more at the start is text and stays.
constexpr auto decodingFlags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

qsizetype unitSize(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf16LittleEndian:
        case TextEncoding::Utf16BigEndian:
            return 2;
        case TextEncoding::Utf32LittleEndian:
        case TextEncoding::Utf32BigEndian:
            return 4;
        default:
            return 1;
    }
}

// Up to the first NUL character: a zero unit of the encoding's width.
QByteArrayView upToNul(QByteArrayView content, qsizetype unit) {
    const QByteArrayView zero("\0\0\0\0", unit);
    for (qsizetype from = 0;;) {
        const qsizetype at = content.indexOf(zero, from);
        if (at < 0) return content;
        if (at % unit == 0) return content.first(at);
        from = at + 1;  // zero bytes that straddle two units
    }
}

}  // namespace

EncodedText findEncoding(QByteArrayView bytes) {
    for (const Mark& mark : marks) {
        if (!bytes.startsWith(mark.bytes)) continue;
        const QByteArrayView content = bytes.sliced(mark.bytes.size());
        // The bytes after a NUL are not read, but a file that says it is UTF-8 must be.
        if (mark.encoding == TextEncoding::Utf8 && !content.isValidUtf8()) {
            throw Error(QStringLiteral(
                "The text begins with the UTF-8 byte-order mark but is not valid UTF-8"));
        }
        return {upToNul(content, unitSize(mark.encoding)), mark.encoding};
    }
    return {upToNul(bytes, 1),
            bytes.isValidUtf8() ? TextEncoding::Utf8 : TextEncoding::Windows1252};
}

QString decode(QByteArrayView content, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return QStringDecoder(QStringConverter::Utf8, decodingFlags).decode(content);
        case TextEncoding::Utf16LittleEndian:
            return QStringDecoder(QStringConverter::Utf16LE, decodingFlags).decode(content);
        case TextEncoding::Utf16BigEndian:
            return QStringDecoder(QStringConverter::Utf16BE, decodingFlags).decode(content);
        case TextEncoding::Utf32LittleEndian:
            return QStringDecoder(QStringConverter::Utf32LE, decodingFlags).decode(content);
        case TextEncoding::Utf32BigEndian:
            return QStringDecoder(QStringConverter::Utf32BE, decodingFlags).decode(content);
        case TextEncoding::Windows1252: {
            // Qt's own decoder comes from ICU, which Debian's Qt is built with. A Qt without
            // ICU has none; Latin-1 then stands in, which differs only in 0x80 to 0x9F.
            QStringDecoder decoder("windows-1252", decodingFlags);
            return decoder.isValid() ? decoder.decode(content) : QString::fromLatin1(content);
        }
    }
    return QString();
}

QString decodeText(QByteArrayView bytes) {
    const EncodedText text = findEncoding(bytes);
    return decode(text.content, text.encoding);
}

}  // namespace zephrane
