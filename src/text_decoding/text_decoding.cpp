#include "text_decoding/text_decoding.h"

#include "error/error.h"

#include <QStringDecoder>

#include <cstring>

namespace zephrane {
namespace {

constexpr QByteArrayView utf8Mark("\xEF\xBB\xBF", 3);
constexpr QByteArrayView utf16LeMark("\xFF\xFE", 2);
constexpr QByteArrayView utf16BeMark("\xFE\xFF", 2);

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
                "No mapping for the Unicode character exists in the target multi-byte code "
                "page"));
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
    // The mark has been dropped already: one more at the start is text and stays.
    constexpr auto flags =
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    switch (encoding) {
        case TextEncoding::Utf8:
            return QStringDecoder(QStringConverter::Utf8, flags).decode(content);
        case TextEncoding::Utf16LittleEndian:
            return QStringDecoder(QStringConverter::Utf16LE, flags).decode(content);
        case TextEncoding::Utf16BigEndian:
            return QStringDecoder(QStringConverter::Utf16BE, flags).decode(content);
        case TextEncoding::Windows1252: {
            // Qt's own decoder comes from ICU, which Debian's Qt is built with. A Qt without
            // ICU has none; Latin-1 then stands in, which differs only in 0x80 to 0x9F.
            QStringDecoder decoder("windows-1252", flags);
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
