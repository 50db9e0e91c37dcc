#pragma once

#include "fonts/font_work.h"
#include "pictures/png_encoder.h"

#include <hb.h>

#include <optional>

namespace zephrane::fonts {

// Whether the font has an SVG document (OT-SVG) for the glyph.
bool hasSvgGlyph(hb_face_t* face, unsigned glyph);

// Draws a glyph's SVG document, the element of that glyph alone ("glyph<ID>"), its font units
// mapped to `size` pixels to the em, over the box of what it paints, by librsvg with the checks
// that SVG files have (see svg::drawSvgElement); a document stored compressed (gzip) is
// unpacked first, to at most the size of the largest SVG file drawn. Nothing when the glyph
// paints nothing. Fails with an Error saying why it is refused; its work, from the check's
// count of the pixels it could write and the picture's, is taken from `work`.
std::optional<RgbaPicture> drawSvgGlyph(hb_face_t* face, unsigned glyph, int size, FontWork& work);

}  // namespace zephrane::fonts
