#include "core/error.h"

#include "core/utf8.h"

#include <QLocale>

#include <new>
#include <vector>

namespace zephrane {
namespace {

// Where each character of an escaped text begins, and its end: an escape and a surrogate pair
// are one character each.
std::vector<qsizetype> characterBounds(QStringView escaped) {
    std::vector<qsizetype> bounds;
    for (qsizetype at = 0; at < escaped.size();) {
        bounds.push_back(at);
        if (escaped[at] == u'\\')
            at += escaped[at + 1] == u'x' ? 4 : 2;
        else
            at += escaped[at].isHighSurrogate() && at + 1 < escaped.size() ? 2 : 1;
    }
    bounds.push_back(escaped.size());
    return bounds;
}

}  // namespace

Error::Error(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

void appendEscapedText(QByteArray& shown, QByteArrayView utf8) {
    qsizetype plainFrom = 0;  // where the characters shown as they are begin
    auto escape = [&](qsizetype at, qsizetype bytes, QByteArrayView escaped) {
        shown += utf8.sliced(plainFrom, at - plainFrom);
        plainFrom = at + bytes;
        if (!escaped.isEmpty()) {
            shown += escaped;
            return;
        }
        constexpr char digits[] = "0123456789ABCDEF";
        for (const char byte : utf8.sliced(at, bytes)) {
            const char hex[] = {'\\', 'x', digits[uchar(byte) >> 4], digits[uchar(byte) & 0xF]};
            shown.append(hex, sizeof hex);
        }
    };
    for (qsizetype at = 0; at < utf8.size();) {
        const auto byte = uchar(utf8[at]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            ++at;
            continue;
        }
        const int length = utf8CharacterLength(utf8, at);
        if (byte == '\\')
            escape(at, 1, "\\\\");
        else if (byte == '\t')
            escape(at, 1, "\\t");
        else if (byte == '\n')
            escape(at, 1, "\\n");
        else if (byte == '\r')
            escape(at, 1, "\\r");
        else if (length <= 1 || (byte == 0xC2 && uchar(utf8[at + 1]) < 0xA0))
            escape(at, qMax(length, 1), {});  // a C0 or C1 control, DEL, or no character
        at += qMax(length, 1);
    }
    shown += utf8.sliced(plainFrom);
}

QString escapedText(QByteArrayView utf8) {
    // What is left unescaped is whole UTF-8 characters, which decode as they are.
    QByteArray shown;
    appendEscapedText(shown, utf8);
    return QString::fromUtf8(shown);
}

QString counted(qint64 count) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(count);
}

QString quoted(QStringView text, qsizetype limit) {
    const QByteArray utf8 = text.toUtf8();
    // Every byte shows as a character or more, so the ends of a long text are escaped alone; the
    // characters that a cut between bytes spoils lie far from the parts kept.
    const qsizetype reach = 4 * limit;
    const bool isLong = utf8.size() > 2 * reach;
    const QString head = escapedText(isLong ? utf8.first(reach) : utf8);
    if (!isLong && head.size() <= limit) return head;
    const QString tail = isLong ? escapedText(utf8.last(reach)) : head;

    const qsizetype headRoom = (limit - 1) / 2;
    const qsizetype tailRoom = limit - 1 - headRoom;
    qsizetype headEnd = 0;
    for (const qsizetype bound : characterBounds(head)) {
        if (bound > headRoom) break;
        headEnd = bound;
    }
    qsizetype tailStart = tail.size();
    for (const qsizetype bound : characterBounds(tail)) {
        if (tail.size() - bound <= tailRoom) {
            tailStart = bound;
            break;
        }
    }
    return head.first(headEnd) + u'\u2026' + tail.sliced(tailStart);
}

QString messageOf(const std::exception& failure) {
    if (auto* error = dynamic_cast<const Error*>(&failure)) return error->message();
    if (dynamic_cast<const std::bad_alloc*>(&failure)) return QStringLiteral("Out of memory");
    return QString::fromLocal8Bit(failure.what());
}

}  // namespace zephrane
