// Any bytes as a colour emoji font: opening it either fails with an Error or gives a face whose
// pictures for a few sequences are each a picture or a reason, never a crash. The bytes go
// through a file, as fonts are read from their files.

#include "core/error.h"
#include "fonts/glyph_pictures.h"

#include <QFile>
#include <QTemporaryFile>

#include <cstdint>

using namespace zephrane;

namespace {

// A single emoji, a ZWJ sequence, one with U+FE0F, a keycap and a letter.
const std::u32string sequences[] = {U"\U0001F600", U"\U0001F468\u200D\U0001F469", U"\u2764\uFE0F",
                                    U"#\uFE0F\u20E3", U"A"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryFile file;
    if (!file.isOpen() && !file.open()) __builtin_trap();
    file.resize(0);
    file.seek(0);
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.flush();
    for (unsigned face : {0u, 1u}) {
        try {
            fonts::GlyphPictures pictures(file.fileName(), face, face == 0 ? 0 : 24);
            for (const std::u32string& sequence : sequences) {
                const fonts::GlyphPicture picture = pictures.pictureFor(sequence);
                if ((picture.outcome == fonts::GlyphOutcome::Picture) == picture.png.isEmpty())
                    __builtin_trap();
            }
        } catch (const Error&) {
        }
    }
    return 0;
}
