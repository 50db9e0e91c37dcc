#pragma once

#include "fonts/colr_table.h"
#include "fonts/font_work.h"
#include "fonts/layered_glyph.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <optional>

namespace zephrane::fonts {

// Draws a glyph's COLR version 1 paint graph at the face's size (see prepareLayeredDrawing):
// the picture is the glyph's clip box where the font gives one, else the box of the outlines
// it paints, rounded out to whole pixels; nothing when the glyph has no paint graph or paints
// nothing. Fails with an Error naming the glyph when its graph is malformed, refers to itself,
// nests deeper than 64 levels or asks for more work than a picture needs, or when the picture
// would be larger than the picture limit. The pixels it fills are taken from the font's `work`,
// when one is given, which fails with an Error once the font's work is spent.
std::optional<RgbaPicture> drawColrPaint(FT_Face drawing, const ColrTable& table, unsigned glyph,
                                         FontWork* work = nullptr);

}  // namespace zephrane::fonts
