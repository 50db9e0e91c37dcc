#pragma once

#include <QByteArray>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

namespace zephrane::fonts {

// The strike a font of PNG bitmaps gives its pictures from: the one whose size is nearest to
// `size` pixels, or the largest when `size` is 0. Sets the font to it.
struct Strike {
    int ppem = 0;
};
Strike chooseStrike(hb_font_t* font, FT_Face drawing, int size);

// A glyph's PNG exactly as the font stores it in the chosen strike (CBDT or sbix); empty when
// the glyph has none there (no bitmap, or a graphic of another kind). The bytes are the font's
// own, not a copy: they are valid while `font`'s face lives.
QByteArray storedPng(hb_font_t* font, hb_codepoint_t glyph);

}  // namespace zephrane::fonts
