#include "chart/text_decoding.h"

#include "core/error.h"

#include <QStringDecoder>

#include <algorithm>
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

// Up to the first NUL character: a zero unit of the encoding's width, whichever its byte order.
QByteArrayView upToNul(QByteArrayView content, qsizetype unit) {
    // An empty view's data may be null, which memchr must not be given.
    if (content.isEmpty()) return content;
    const char* const begin = content.data();
    const qsizetype units = content.size() / unit;
    // Qt's vectorised search where the units lie aligned, as a file's content does.
    if (unit == 2 && reinterpret_cast<quintptr>(begin) % alignof(char16_t) == 0) {
        const qsizetype nul =
            QStringView(reinterpret_cast<const char16_t*>(begin), units).indexOf(QChar(u'\0'));
        return nul < 0 ? content : content.first(nul * 2);
    }
    if (unit == 1) {
        const void* nul = std::memchr(begin, 0, size_t(content.size()));
        return nul ? content.first(static_cast<const char*>(nul) - begin) : content;
    }
    static constexpr char zero[4] = {};
    for (qsizetype at = 0; at < units; ++at) {
        if (std::memcmp(begin + at * unit, zero, size_t(unit)) == 0)
            return content.first(at * unit);
    }
    return content;
}

// The line, counted from 1, that the end of `before` is on: lines end at CR LF, a lone CR and a
// lone LF.
qsizetype lineAtEnd(const QString& before) {
    qsizetype line = 1;
    for (qsizetype at = 0; at < before.size(); ++at) {
        const bool crBeforeLf = at + 1 < before.size() && before[at + 1] == u'\n';
        if (before[at] == u'\n' || (before[at] == u'\r' && !crBeforeLf)) ++line;
    }
    return line;
}

// A chart is plain text: a NUL in it would end the text early and drop the rows after it
// without a word, and NULs at its end are what a file damaged or cut short by a crash holds.
void refuseNul(QByteArrayView content, TextEncoding encoding) {
    const QByteArrayView beforeNul = upToNul(content, unitSize(encoding));
    if (beforeNul.size() == content.size()) return;
    throw Error(QStringLiteral("The chart holds a NUL character in line %1: a chart is plain text")
                    .arg(lineAtEnd(decode(beforeNul, encoding))));
}

// The byte-order mark that the bytes begin with, if any.
const Mark* markOf(QByteArrayView bytes) {
    const auto found = std::find_if(marks.begin(), marks.end(),
                                    [&](const Mark& mark) { return bytes.startsWith(mark.bytes); });
    return found == marks.end() ? nullptr : &*found;
}

// Unmarked bytes are UTF-8 when they are valid UTF-8, and Windows-1252 otherwise.
TextEncoding unmarkedEncoding(bool validUtf8) {
    return validUtf8 ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

}  // namespace

EncodedText findEncoding(QByteArrayView bytes) {
    for (const Mark& mark : marks) {
        if (!bytes.startsWith(mark.bytes)) continue;
        const QByteArrayView content = bytes.sliced(mark.bytes.size());
        if (mark.encoding == TextEncoding::Utf8 && !content.isValidUtf8()) {
            throw Error(QStringLiteral(
                "The text begins with the UTF-8 byte-order mark but is not valid UTF-8"));
        }
        refuseNul(content, mark.encoding);
        return {content, mark.encoding};
    }
    const EncodedText text{bytes, unmarkedEncoding(bytes.isValidUtf8())};
    refuseNul(text.content, text.encoding);
    return text;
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

QString decodeText(QByteArrayView bytes, TextEncoding* used) {
    if (markOf(bytes)) {
        const EncodedText text = findEncoding(bytes);
        if (used) *used = text.encoding;
        return decode(text.content, text.encoding);
    }
    // Unmarked text in one pass: decoding as UTF-8 tells whether it is valid.
    QStringDecoder utf8(QStringConverter::Utf8, decodingFlags);
    QString text = utf8.decode(bytes);
    const TextEncoding encoding = unmarkedEncoding(!utf8.hasError());
    refuseNul(bytes, encoding);
    if (used) *used = encoding;
    return encoding == TextEncoding::Utf8 ? text : decode(bytes, encoding);
}

QString encodingNote(QByteArrayView content, TextEncoding encoding) {
    if (encoding != TextEncoding::Windows1252) return QString();
    qsizetype line = 1;
    for (qsizetype start = 0; start < content.size(); ++line) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0) end = content.size();
        if (!content.sliced(start, end - start).isValidUtf8()) break;
        start = end + 1;
    }
    return QStringLiteral(
               "Line %1 of the chart is not UTF-8, so the chart was read as "
               "Windows-1252")
        .arg(line);
}

}  // namespace zephrane
