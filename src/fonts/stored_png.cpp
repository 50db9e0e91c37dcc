#include "fonts/stored_png.h"

#include <hb-ot.h>

#include <cstdlib>

namespace zephrane::fonts {

Strike chooseStrike(hb_font_t* font, FT_Face drawing, int size) {
    // FreeType lists the strikes; HarfBuzz takes the smallest strike at least as large as the
    // font's size, which is then exactly the one chosen.
    int chosen = 0;
    FT_Int chosenAt = -1;
    for (FT_Int at = 0; at < drawing->num_fixed_sizes; ++at) {
        const int ppem = int((drawing->available_sizes[at].y_ppem + 32) >> 6);
        const bool better = size == 0
                                ? ppem > chosen
                                : chosen == 0 || std::abs(ppem - size) < std::abs(chosen - size);
        if (better) {
            chosen = ppem;
            chosenAt = at;
        }
    }
    hb_font_set_ppem(font, unsigned(chosen), unsigned(chosen));
    // FreeType at the same strike tells a graphic that is not PNG from none.
    if (chosenAt >= 0) FT_Select_Size(drawing, chosenAt);
    return {chosen};
}

QByteArray storedPng(hb_font_t* font, hb_codepoint_t glyph) {
    hb_blob_t* png = hb_ot_color_glyph_reference_png(font, glyph);
    unsigned length = 0;
    const char* data = hb_blob_get_data(png, &length);
    // The picture's blob is a part of the strike's table, which the face holds for as long as
    // it lives, over the font's bytes read once; so the bytes are not copied on their way to
    // the writers.
    QByteArray bytes = QByteArray::fromRawData(data, qsizetype(length));
    hb_blob_destroy(png);
    return bytes;
}

}  // namespace zephrane::fonts
