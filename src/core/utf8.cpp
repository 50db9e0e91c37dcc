#include "core/utf8.h"

namespace zephrane {
namespace {

// The length that a character's first byte gives it; 0 for a continuation byte.
int lengthOfLead(uchar lead) {
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
}

}  // namespace

int utf8CharacterLength(QByteArrayView text, qsizetype at) {
    const int length = lengthOfLead(uchar(text[at]));
    if (length == 1) return 1;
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

int unfinishedUtf8Tail(QByteArrayView text) {
    // The last character's first byte is one of the last three, past its continuation bytes.
    for (int back = 1; back <= 3 && back <= text.size(); ++back) {
        const int length = lengthOfLead(uchar(text[text.size() - back]));
        if (length != 0) return length > back ? back : 0;
    }
    return 0;
}

}  // namespace zephrane
