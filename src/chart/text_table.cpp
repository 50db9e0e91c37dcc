#include "chart/text_table.h"

#include "core/file_reader.h"

#include <algorithm>
#include <cstring>

namespace zephrane {
namespace {

// Where the line that starts at `at` ends: the first CR or LF, or `end`.
template <typename Unit>
const Unit* lineEnd(const Unit* at, const Unit* end) {
    return std::find_if(at, end,
                        [](Unit unit) { return unit == Unit('\r') || unit == Unit('\n'); });
}

// Past the line break at `at` (CR LF counts as one).
template <typename Unit>
const Unit* pastBreak(const Unit* at, const Unit* end) {
    if (at == end) return end;
    return (*at == Unit('\r') && at + 1 != end && at[1] == Unit('\n')) ? at + 2 : at + 1;
}

// Lines in the text: breaks counted, one break at the very end adding no line.
template <typename Unit>
qsizetype countLines(const Unit* begin, const Unit* end) {
    if (begin == end) return 0;
    qsizetype lines = 1;
    for (const Unit* at = lineEnd(begin, end); at != end; at = lineEnd(at, end)) {
        at = pastBreak(at, end);
        if (at != end) ++lines;
    }
    return lines;
}

}  // namespace

TextTable cutIntoLines(QString text) {
    if (text.isEmpty()) return {};
    // One pass, in place: Qt 6.4's QString::replace("\r\n", "\n") moves the rest of the text
    // once for every 1,024 breaks it replaces, which is quadratic on a large chart.
    char16_t* const units = reinterpret_cast<char16_t*>(text.data());
    const char16_t* const end = units + text.size();
    char16_t* out = units;
    for (const char16_t* in = units; in != end;) {
        const char16_t* stop = lineEnd(in, end);
        const char16_t* next = pastBreak(stop, end);  // before the break is written over
        std::memmove(out, in, size_t(stop - in) * sizeof(char16_t));
        out += stop - in;
        if (stop != end) *out++ = u'\n';
        in = next;
    }
    text.truncate(out - units);
    // A line break at the very end adds no line.
    if (text.endsWith(u'\n')) text.chop(1);
    TextTable table;
    table.lineCount = text.count(u'\n') + 1;
    table.text = std::move(text);
    return table;
}

TextTable loadTextTable(const QString& path) {
    // The bytes go before the lines are cut.
    const QByteArray bytes = readWholeFile(path, InputFile::Kind::RegularOnly);
    TextEncoding encoding = TextEncoding::Utf8;
    TextTable table = cutIntoLines(decodeText(bytes, &encoding));
    table.note = encodingNote(bytes, encoding);
    return table;
}

ChartLines::ChartLines(QByteArray bytes) : bytes_(std::move(bytes)) {
    text_ = findEncoding(bytes_);
    if (text_.isWide()) {
        wide_ = decode(text_.content, text_.encoding);
        text_.content = {};
        bytes_ = QByteArray();
        const auto* units = reinterpret_cast<const char16_t*>(wide_.utf16());
        lineCount_ = countLines(units, units + wide_.size());
    } else {
        const char* begin = text_.content.data();
        lineCount_ = countLines(begin, begin + text_.content.size());
    }
}

ChartLines::ChartLines(QString text, qsizetype lineCount)
    : wide_(text.isNull() ? QStringLiteral("") : std::move(text)), lineCount_(lineCount) {}

qsizetype ChartLines::units() const {
    return wide_.isNull() ? text_.content.size() : wide_.size();
}

QStringView ChartLines::next(qsizetype limit) {
    if (!wide_.isNull()) {
        const auto* begin = reinterpret_cast<const char16_t*>(wide_.utf16());
        const char16_t* end = begin + wide_.size();
        const char16_t* start = begin + position_;
        const char16_t* stop = lineEnd(start, end);
        position_ = pastBreak(stop, end) - begin;
        return QStringView(start, qMin<qsizetype>(stop - start, limit));
    }
    const char* begin = text_.content.data();
    const char* end = begin + text_.content.size();
    const char* start = begin + position_;
    const char* stop = lineEnd(start, end);
    position_ = pastBreak(stop, end) - begin;
    // A UTF-8 character takes at most four bytes for at most two units, so this many bytes
    // always give the units wanted; a character cut at the end falls beyond them.
    const qsizetype bytes = qMin<qsizetype>(stop - start, 4 * limit);
    line_ = decode(QByteArrayView(start, bytes), text_.encoding);
    return QStringView(line_).first(qMin(line_.size(), limit));
}

}  // namespace zephrane
