// Any bytes as an SVG file of a set: drawing it either fails with an Error or gives a picture of
// the size asked on its longer side, never a crash, a hang or an unbounded drawing. Drawn small,
// so that each run stays quick; the scan's bounds grow with the size alike.

#include "core/error.h"
#include "svg/svg_drawing.h"

#include <algorithm>
#include <cstdint>

using namespace zephrane;

// A document with text has Pango load fontconfig's configuration, which it keeps for the life of
// the process: not a leak of a drawing.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView document(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const RgbaPicture picture = svg::drawSvg(document, 24);
        if (std::max(picture.width, picture.height) != 24 || picture.width < 1 ||
            picture.height < 1 ||
            picture.pixels.size() != qsizetype(picture.width) * picture.height * 4)
            __builtin_trap();
    } catch (const Error&) {
    }
    return 0;
}
