/*
 * Walks UTF-8 text character by character to find where it stops being valid.
 */
#include "core/utf8.h"

namespace zephrane {

int utf8CharacterLength(QByteArrayView text, qsizetype at) {
    const auto lead = uchar(text[at]);
    if (lead < 0x80) return 1;
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    // The length test comes first because sliced needs its range inside the text: E2 82 at the end
    // wants 3 bytes, has 2, and gives 0.
    if (length == 0 || length > text.size() - at) return 0;
    // Qt's check refuses overlong forms, surrogates and code points past U+10FFFF.
    return text.sliced(at, length).isValidUtf8() ? length : 0;
}

qsizetype invalidUtf8At(QByteArrayView text) {
    if (text.isValidUtf8()) return -1;
    for (qsizetype at = 0; at < text.size();) {
        const int length = utf8CharacterLength(text, at);
        if (length == 0) return at;
        at += length;
    }
    return -1;
}

}  // namespace zephrane
