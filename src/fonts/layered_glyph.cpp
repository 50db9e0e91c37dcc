/*
 * Draws a glyph's colour layers through FreeType and copies them out as straight-alpha RGBA. The
 * size and palette stay set on the face, so prepareLayeredDrawing has to run before the first
 * drawing. Each drawing reuses the face's one glyph slot, and the returned picture owns its
 * pixels, so the next load cannot change it.
 */
#include "fonts/layered_glyph.h"

#include "core/error.h"
#include "pictures/picture.h"

#include FT_COLOR_H
#include FT_OUTLINE_H

namespace zephrane::fonts {

void prepareLayeredDrawing(FT_Face drawing, int size) {
    FT_Set_Pixel_Sizes(drawing, 0, FT_UInt(size));
    FT_Palette_Select(drawing, 0, nullptr);
}

std::optional<RgbaPicture> drawLayeredGlyph(FT_Face drawing, unsigned glyph) {
    if (FT_Load_Glyph(drawing, glyph, FT_LOAD_COLOR | FT_LOAD_NO_BITMAP) != 0) return std::nullopt;
    // The outline's box at this size bounds the drawing before FreeType allocates it.
    FT_BBox box;
    FT_Outline_Get_CBox(&drawing->glyph->outline, &box);
    // Box coordinates are in 64ths of a pixel: a width of 4608 is 72 pixels.
    if ((box.xMax - box.xMin) / 64 > maxPictureSide ||
        (box.yMax - box.yMin) / 64 > maxPictureSide) {
        throw Error(QStringLiteral("The glyph is larger than %1 x %1 pixels").arg(maxPictureSide));
    }
    if (FT_Render_Glyph(drawing->glyph, FT_RENDER_MODE_NORMAL) != 0) return std::nullopt;
    const FT_Bitmap& bitmap = drawing->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || bitmap.width == 0 || bitmap.rows == 0)
        return std::nullopt;
    // Checked again on the real bitmap, since the division above drops fractions and layers can
    // reach beyond the base outline.
    if (bitmap.width > unsigned(maxPictureSide) || bitmap.rows > unsigned(maxPictureSide))
        throw Error(QStringLiteral("The glyph is larger than %1 x %1 pixels").arg(maxPictureSide));
    RgbaPicture picture{int(bitmap.width), int(bitmap.rows), QByteArray()};
    picture.pixels.resize(qsizetype(bitmap.width) * bitmap.rows * 4);
    auto* out = reinterpret_cast<unsigned char*>(picture.pixels.data());
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        // Rows are found by the pitch, which is the buffer's own step and need not be width * 4.
        const unsigned char* in = bitmap.buffer + qsizetype(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column, in += 4, out += 4) {
            // FreeType's BGRA is premultiplied; PNG's alpha is straight.
            const unsigned alpha = in[3];
            const auto straight = [alpha](unsigned channel) {
                // Half of alpha is added to round to nearest: channel 64 at alpha 128 gives (16320
                // + 64) / 128 = 128. Alpha 0 would divide by zero, so it gives 0.
                return alpha == 0 ? 0u : qMin(255u, (channel * 255 + alpha / 2) / alpha);
            };
            out[0] = static_cast<unsigned char>(straight(in[2]));
            out[1] = static_cast<unsigned char>(straight(in[1]));
            out[2] = static_cast<unsigned char>(straight(in[0]));
            out[3] = static_cast<unsigned char>(alpha);
        }
    }
    return picture;
}

}  // namespace zephrane::fonts
