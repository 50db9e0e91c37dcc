/*
 * Turns the references of an attribute value into UTF-8 text in one pass from left to right,
 * copying the stretches between them as they stand. What is written out is not looked at again, so
 * "&amp;lt;" yields "&lt;" and not "<". Each error goes to the caller's function, which has to
 * leave by throwing.
 */
#include "packet/xml_references.h"

#include "core/error.h"

#include <charconv>

namespace zephrane {
namespace {

void appendCodePoint(QByteArray& out, char32_t code) {
    out.append(QString::fromUcs4(&code, 1).toUtf8());
}

}  // namespace

QByteArray replaceReferences(QByteArrayView raw,
                             const std::function<void(const QString&, qsizetype)>& fail) {
    if (!raw.contains('&')) return raw.toByteArray();
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype at = 0; at < raw.size();) {
        const qsizetype amp = raw.indexOf('&', at);
        if (amp < 0) {
            out.append(raw.sliced(at));
            break;
        }
        out.append(raw.sliced(at, amp - at));
        const qsizetype semicolon = raw.indexOf(';', amp);
        // The call must not return: with semicolon at -1 the slice below would get a negative
        // length.
        if (semicolon < 0) fail(QStringLiteral("a reference is not closed"), amp);
        const QByteArrayView reference = raw.sliced(amp + 1, semicolon - amp - 1);
        if (reference == "lt")
            out.append('<');
        else if (reference == "gt")
            out.append('>');
        else if (reference == "amp")
            out.append('&');
        else if (reference == "quot")
            out.append('"');
        else if (reference == "apos")
            out.append('\'');
        else if (reference.startsWith('#')) {
            // Digits only: no sign, no space, no prefix.
            const bool hex = reference.size() > 1 && reference[1] == 'x';
            // For "&#x41;" the reference is "#x41"; dropping two characters leaves "41", read in
            // base 16 as 65, the letter A.
            const QByteArrayView digits = reference.sliced(hex ? 2 : 1);
            quint32 code = 0;
            const auto [end, error] =
                std::from_chars(digits.begin(), digits.end(), code, hex ? 16 : 10);
            // These are the characters XML 1.0 allows. Zero is not among them, nor are the
            // surrogates, which have no UTF-8 form.
            const bool allowed =
                code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
            // The end is compared too, since from_chars stops without an error at the first
            // character that is no digit, as in "12z".
            if (digits.isEmpty() || error != std::errc() || end != digits.end() || !allowed)
                fail(QStringLiteral("a bad character reference"), amp);
            appendCodePoint(out, char32_t(code));
        } else {
            fail(QStringLiteral("unknown entity &%1;").arg(quoted(QString::fromUtf8(reference))),
                 amp);
        }
        at = semicolon + 1;
    }
    return out;
}

}  // namespace zephrane
