#include "fonts/font_start.h"

namespace zephrane::fonts {

bool isFontStart(QByteArrayView start) {
    if (start.size() < 12) return false;
    auto word = [&start](qsizetype at) { return (uchar(start[at]) << 8) | uchar(start[at + 1]); };
    // A font's own table directory counts a few dozen tables, a collection's header gives its
    // version (1 or 2): text that merely begins with "true" is neither.
    for (QByteArrayView tag :
         {QByteArrayView("\0\1\0\0", 4), QByteArrayView("true"), QByteArrayView("OTTO")}) {
        if (start.startsWith(tag)) return word(4) > 0 && word(4) < 256;
    }
    if (start.startsWith("ttcf")) return (word(4) == 1 || word(4) == 2) && word(6) == 0;
    return start.startsWith("wOFF") || start.startsWith("wOF2");
}

}  // namespace zephrane::fonts
