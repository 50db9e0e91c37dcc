#include "chart/text_decoding.h"

#include "core/error.h"

#include <QStringDecoder>

#include <cstring>

namespace zephrane {
namespace {

constexpr QByteArrayView utf8Mark("\xEF\xBB\xBF", 3);
constexpr QByteArrayView utf16LeMark("\xFF\xFE", 2);
constexpr QByteArrayView utf16BeMark("\xFE\xFF", 2);

// The mark has been dropped already: one more at the start is text and stays.
constexpr auto decodingFlags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

// Up to the first NUL: a zero byte in the 8-bit encodings, a zero unit in UTF-16.
QByteArrayView upToNul(QByteArrayView content, bool wide) {
    if (content.isEmpty()) return content;
    if (!wide) {
        const void* nul = std::memchr(content.data(), 0, size_t(content.size()));
        return nul ? content.first(static_cast<const char*>(nul) - content.data()) : content;
    }
    for (qsizetype at = 0; at + 1 < content.size(); at += 2) {
        if (content[at] == 0 && content[at + 1] == 0) return content.first(at);
    }
    return content;
}

}  // namespace

EncodedText findEncoding(QByteArrayView bytes) {
    if (bytes.startsWith(utf8Mark)) {
        const QByteArrayView content = bytes.sliced(utf8Mark.size());
        // The bytes after a NUL are not read, but a file that says it is UTF-8 must be.
        if (!content.isValidUtf8()) {
            throw Error(QStringLiteral(
                "The text begins with the UTF-8 byte-order mark but is not valid UTF-8"));
        }
        return {upToNul(content, false), TextEncoding::Utf8};
    }
    if (bytes.startsWith(utf16LeMark))
        return {upToNul(bytes.sliced(2), true), TextEncoding::Utf16LittleEndian};
    if (bytes.startsWith(utf16BeMark))
        return {upToNul(bytes.sliced(2), true), TextEncoding::Utf16BigEndian};
    return {upToNul(bytes, false),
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
    // The common cases in one pass each: UTF-16 decoded whole and cut at its first NUL by
    // QString (faster than a walk over the bytes), and unmarked bytes decoded as UTF-8 with the
    // decoder telling whether they were.
    const bool littleEndian = bytes.startsWith(utf16LeMark);
    if (littleEndian || bytes.startsWith(utf16BeMark)) {
        QString text = decode(bytes.sliced(2), littleEndian ? TextEncoding::Utf16LittleEndian
                                                            : TextEncoding::Utf16BigEndian);
        const qsizetype nul = text.indexOf(QChar(u'\0'));
        if (nul >= 0) text.truncate(nul);
        return text;
    }
    if (bytes.startsWith(utf8Mark)) {
        const EncodedText text = findEncoding(bytes);
        return decode(text.content, text.encoding);
    }
    const QByteArrayView content = upToNul(bytes, false);
    QStringDecoder utf8(QStringConverter::Utf8, decodingFlags);
    QString text = utf8.decode(content);
    // The bytes after a NUL are not read, but they too decide whether the file is UTF-8.
    if (!utf8.hasError() &&
        (content.size() == bytes.size() || bytes.sliced(content.size()).isValidUtf8()))
        return text;
    return decode(content, TextEncoding::Windows1252);
}

}  // namespace zephrane
