#include "platform/text_decoding/text_decoding.h"

#include "platform/error/error.h"

#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

bool isContinuation(uchar byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes one sequence that starts with a byte of 0x80 or more; returns its length, or 0 when
// the bytes are not well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
int decodeSequence(const uchar* in, const uchar* end, char16_t*& out) {
    const uchar lead = in[0];
    const qsizetype left = end - in;
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (left < 2 || !isContinuation(in[1])) return 0;
        *out++ = char16_t((lead & 0x1F) << 6 | (in[1] & 0x3F));
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !isContinuation(in[1]) || !isContinuation(in[2])) return 0;
        if ((lead == 0xE0 && in[1] < 0xA0) || (lead == 0xED && in[1] > 0x9F)) return 0;
        *out++ = char16_t((lead & 0x0F) << 12 | (in[1] & 0x3F) << 6 | (in[2] & 0x3F));
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !isContinuation(in[1]) || !isContinuation(in[2]) || !isContinuation(in[3]))
            return 0;
        if ((lead == 0xF0 && in[1] < 0x90) || (lead == 0xF4 && in[1] > 0x8F)) return 0;
        const char32_t code = char32_t(lead & 0x07) << 18 | char32_t(in[1] & 0x3F) << 12 |
                              char32_t(in[2] & 0x3F) << 6 | char32_t(in[3] & 0x3F);
        *out++ = char16_t(0xD800 + ((code - 0x10000) >> 10));
        *out++ = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        return 4;
    }
    return 0;
}

// Strict UTF-8 to UTF-16, sixteen ASCII bytes at a time where it can, stopping at a NUL byte.
// Sets `stop` to where decoding stopped: the NUL, the end, or the first byte that is not
// well-formed (then it returns false).
bool decodeUtf8(QByteArrayView bytes, QString& text, qsizetype* stop) {
    text.resize(bytes.size());  // never more units than bytes
    const auto* const first = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* in = first;
    const uchar* const end = in + bytes.size();
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = begin;
    bool valid = true;
    while (in < end) {
#ifdef __SSE2__
        // Units never run ahead of bytes, so a full 16-unit store stays inside the text.
        const __m128i zero = _mm_setzero_si128();
        while (end - in >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            const int special =
                _mm_movemask_epi8(chunk) | _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(chunk, zero));
            if (special == 0) {
                in += 16;
                out += 16;
                continue;
            }
            const int plain = __builtin_ctz(unsigned(special));
            in += plain;
            out += plain;
            break;
        }
        if (in >= end) break;
#endif
        if (*in == 0) break;
        if (*in < 0x80) {
            *out++ = *in++;
            continue;
        }
        const int length = decodeSequence(in, end, out);
        if (length == 0) {
            valid = false;
            break;
        }
        in += length;
    }
    text.truncate(out - begin);
    *stop = in - first;
    return valid;
}

#ifdef __SSE2__
template <bool bigEndian>
__m128i loadUnits(const char* at) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    if constexpr (bigEndian)
        return _mm_or_si128(_mm_slli_epi16(units, 8), _mm_srli_epi16(units, 8));
    return units;
}
#endif

// Copies UTF-16 units up to the first NUL unit; returns how many were copied. Thirty-two units
// at a time while no NUL is among them.
template <bool bigEndian>
qsizetype copyUnits(const char* in, qsizetype units, char16_t* out) {
    qsizetype unit = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; unit + 32 <= units; unit += 32) {
        const char* at = in + 2 * unit;
        const __m128i a = loadUnits<bigEndian>(at), b = loadUnits<bigEndian>(at + 16),
                      c = loadUnits<bigEndian>(at + 32), d = loadUnits<bigEndian>(at + 48);
        const __m128i nul =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero)),
                         _mm_or_si128(_mm_cmpeq_epi16(c, zero), _mm_cmpeq_epi16(d, zero)));
        if (_mm_movemask_epi8(nul) != 0) break;
        __m128i* to = reinterpret_cast<__m128i*>(out + unit);
        _mm_storeu_si128(to, a);
        _mm_storeu_si128(to + 1, b);
        _mm_storeu_si128(to + 2, c);
        _mm_storeu_si128(to + 3, d);
    }
#endif
    for (; unit < units; ++unit) {
        const auto first = uchar(in[2 * unit]), second = uchar(in[2 * unit + 1]);
        const char16_t value =
            bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
        if (value == 0) break;
        out[unit] = value;
    }
    return unit;
}

// UTF-16 in either byte order, unit for unit, up to a NUL unit; an odd last byte becomes U+FFFD.
QString decodeUtf16(QByteArrayView bytes, bool bigEndian) {
    const qsizetype units = bytes.size() / 2;
    QString text(units + bytes.size() % 2, Qt::Uninitialized);
    char16_t* const out = reinterpret_cast<char16_t*>(text.data());
    const qsizetype copied = bigEndian ? copyUnits<true>(bytes.data(), units, out)
                                       : copyUnits<false>(bytes.data(), units, out);
    if (copied < units) {
        text.truncate(copied);
        return text;
    }
    if (bytes.size() % 2) out[units] = u'\uFFFD';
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
    if (bytes.startsWith(utf16LeMark)) return decodeUtf16(bytes.sliced(utf16LeMark.size()), false);
    if (bytes.startsWith(utf16BeMark)) return decodeUtf16(bytes.sliced(utf16BeMark.size()), true);

    // In UTF-8 and in the 8-bit code page a NUL is a zero byte, so decoding stops there; the
    // bytes after it still decide whether the file is UTF-8.
    const bool marked = bytes.startsWith(utf8Mark);
    const QByteArrayView content = marked ? bytes.sliced(utf8Mark.size()) : bytes;
    QString text;
    qsizetype stop = 0;
    bool valid = decodeUtf8(content, text, &stop);
    for (qsizetype from = stop; valid && from < content.size(); from += stop + 1) {
        QString rest;  // after a NUL: checked, not kept
        valid = decodeUtf8(content.sliced(from + 1), rest, &stop);
    }
    if (valid) return text;
    if (marked) {
        throw Error(QStringLiteral(
            "No mapping for the Unicode character exists in the target multi-byte code page"));
    }
    const char* nul =
        static_cast<const char*>(std::memchr(content.data(), 0, size_t(content.size())));
    return decodeWindows1252(content.first(nul ? nul - content.data() : content.size()));
}

}  // namespace zephrane
