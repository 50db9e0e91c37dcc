#pragma once

#include "pictures/rgba_png.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <optional>

namespace zephrane::fonts {

// Sets the face to draw layered glyphs `size` pixels to the em with palette 0.
void prepareLayeredDrawing(FT_Face drawing, int size);

// Draws a COLR version 0 glyph, anti-aliased, by FreeType's own colour drawing; nothing when
// FreeType gives no colour bitmap for it (a glyph without layers). Fails with an Error when the
// drawing is larger than the picture limit.
std::optional<RgbaPicture> drawLayeredGlyph(FT_Face drawing, unsigned glyph);

}  // namespace zephrane::fonts
