#pragma once

#include "fonts/font_work.h"
#include "pictures/png_encoder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <optional>

namespace zephrane::fonts {

// The most layers a glyph is drawn with; a glyph with more is refused unread.
inline constexpr unsigned maxGlyphLayers = 4096;

// Sets the face to draw layered glyphs `size` pixels to the em with palette 0.
void prepareLayeredDrawing(FT_Face drawing, int size);

// Draws a COLR version 0 glyph, anti-aliased, by FreeType's own colour drawing; nothing when
// FreeType gives no colour bitmap for it (a glyph without layers). Before anything is drawn,
// every layer's outline is read and the box FreeType would draw it into, and so the drawing's
// box, the union of the layers', is known, with the work it takes (FreeType grows the drawing
// layer by layer, copying it each time it grows): fails with an Error when the glyph has more
// than maxGlyphLayers layers, its drawing is larger than the picture limit, its work is more
// than one glyph may take, or more than is left of the font's `work`.
std::optional<RgbaPicture> drawLayeredGlyph(FT_Face drawing, unsigned glyph, FontWork& work);

}  // namespace zephrane::fonts
