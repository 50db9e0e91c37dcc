#include "platform/text_decoding/text_decoding.h"

#include "platform/error/error.h"

#include <QStringDecoder>

#include <array>

namespace zephrane {
namespace {

constexpr QByteArrayView utf8Mark("\xEF\xBB\xBF", 3);
constexpr QByteArrayView utf16LeMark("\xFF\xFE", 2);
constexpr QByteArrayView utf16BeMark("\xFE\xFF", 2);

// Bytes 0x80 to 0x9F of Windows-1252; the five bytes it leaves undefined map to the control
// character of the same number, as the system's converter does.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes with Qt's converter; a mark inside the text is kept as a character, since ours was
// already removed.
QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes, bool* failed) {
    QStringDecoder decoder(
        encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    *failed = decoder.hasError();
    return text;
}

QString endAtNul(QString text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0) text.truncate(nul);
    return text;
}

}  // namespace

QString decodeWindows1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = (code >= 0x80 && code <= 0x9F) ? windows1252High[code - 0x80] : char16_t(code);
    }
    return text;
}

QString decodeText(QByteArrayView bytes) {
    bool failed = false;
    if (bytes.startsWith(utf8Mark)) {
        QString text = decodeWith(QStringConverter::Utf8, bytes.sliced(utf8Mark.size()), &failed);
        if (failed) {
            throw Error(QStringLiteral(
                "No mapping for the Unicode character exists in the target multi-byte code page"));
        }
        return endAtNul(std::move(text));
    }
    if (bytes.startsWith(utf16LeMark)) {
        return endAtNul(
            decodeWith(QStringConverter::Utf16LE, bytes.sliced(utf16LeMark.size()), &failed));
    }
    if (bytes.startsWith(utf16BeMark)) {
        return endAtNul(
            decodeWith(QStringConverter::Utf16BE, bytes.sliced(utf16BeMark.size()), &failed));
    }
    QString text = decodeWith(QStringConverter::Utf8, bytes, &failed);
    if (failed) text = decodeWindows1252(bytes);
    return endAtNul(std::move(text));
}

}  // namespace zephrane
