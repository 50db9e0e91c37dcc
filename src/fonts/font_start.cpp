#include "fonts/font_start.h"

#include "fonts/table_directory.h"
#include "fonts/web_font_directory.h"

namespace zephrane::fonts {

bool isFontStart(QByteArrayView start) {
    if (start.size() < 12) return false;
    auto word = [&start](qsizetype at) { return (uchar(start[at]) << 8) | uchar(start[at + 1]); };
    // A font's own table directory counts a few dozen tables, a collection's header gives its
    // version (1 or 2): text that merely begins with "true" is neither.
    if (isFontVersionTag(start.first(4))) return word(4) > 0 && word(4) < 256;
    if (start.startsWith(collectionTag)) return (word(4) == 1 || word(4) == 2) && word(6) == 0;
    return start.startsWith(woffTag) || start.startsWith(woff2Tag);
}

}  // namespace zephrane::fonts
