#include "fonts/layered_glyph.h"

#include "core/error.h"
#include "pictures/picture.h"

#include FT_COLOR_H
#include FT_OUTLINE_H

namespace zephrane::fonts {
namespace {

// What a layer costs beside its pixels, measured on FreeType 2.12 against the cost of a pixel
// drawn (about 4 ns): reading its outline, here and again to draw it, and each of its points,
// which the drawing follows edge by edge (a layer of 30,000 points took 5 ms).
constexpr qint64 layerUnits = 256;
constexpr qint64 pointUnits = 48;
// The work of one glyph at most: its drawing at the picture limit, copied and drawn over a few
// times, so that no single row keeps the import long.
constexpr qint64 glyphUnits = 8 * qint64(maxPictureSide) * maxPictureSide;
// Each pixel of the finished drawing is turned into straight alpha, compressed, and decoded
// again by the import's picture check: about three pixels drawn.
constexpr qint64 finishUnitsPerPixel = 3;

// A bitmap's place as FreeType keeps it: its left column, its top row (upwards), its size.
struct Box {
    qint64 left = 0;
    qint64 top = 0;
    qint64 width = 0;
    qint64 rows = 0;
    qint64 area() const { return width * rows; }
    bool operator==(const Box&) const = default;
};

// The box FreeType draws an outline into, anti-aliased: its control box, grid-fitted outwards.
Box drawnBox(const FT_Outline& outline) {
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    const qint64 left = box.xMin >> 6;
    const qint64 bottom = box.yMin >> 6;
    const qint64 right = (box.xMax + 63) >> 6;
    const qint64 top = (box.yMax + 63) >> 6;
    return {left, top, right - left, top - bottom};
}

// The box of the drawing once a layer's box is blended into it, as FreeType grows it.
Box grown(const Box& drawing, const Box& layer) {
    const qint64 left = qMin(drawing.left, layer.left);
    const qint64 right = qMax(drawing.left + drawing.width, layer.left + layer.width);
    const qint64 bottom = qMin(drawing.top - drawing.rows, layer.top - layer.rows);
    const qint64 top = qMax(drawing.top, layer.top);
    return {left, top, right - left, top - bottom};
}

[[noreturn]] void refuseSize(const Box& box) {
    throw Error(QStringLiteral("its layers cover %1 \u00d7 %2 pixels, more than the picture "
                               "limit of %3 \u00d7 %3")
                    .arg(counted(box.width), counted(box.rows))
                    .arg(maxPictureSide));
}

// Takes the work of drawing the glyph whose first layer `iterator` has just given, layer by
// layer as each one's outline is read, so that a font whose work is spent stops at once; false
// when a layer's outline cannot be read, where FreeType's colour drawing fails too.
bool takeLayersWork(FT_Face drawing, unsigned glyph, FT_UInt layer, FT_LayerIterator& iterator,
                    FontWork& work) {
    qint64 units = 0;
    const auto take = [&](qint64 more) {
        units += more;
        if (units > glyphUnits) {
            throw Error(QStringLiteral("drawing its layers would take more than the %1 units of "
                                       "work (pixels drawn or copied) that one glyph may take")
                            .arg(counted(glyphUnits)));
        }
        work.take(more);
    };
    std::optional<Box> drawn;
    FT_UInt colour = 0;
    do {
        // The flags FreeType's colour drawing reads each layer with, less the drawing.
        if (FT_Load_Glyph(drawing, layer, FT_LOAD_NO_BITMAP) != 0) return false;
        const Box box = drawnBox(drawing->glyph->outline);
        if (!drawn) {
            drawn = box;
        } else if (const Box larger = grown(*drawn, box); larger != *drawn) {
            drawn = larger;
            take(larger.area());  // a new drawing, the old one copied into it
        }
        if (drawn->width > maxPictureSide || drawn->rows > maxPictureSide) refuseSize(*drawn);
        take(box.area() + pointUnits * drawing->glyph->outline.n_points);
    } while (FT_Get_Color_Glyph_Layer(drawing, glyph, &layer, &colour, &iterator));
    take(finishUnitsPerPixel * drawn->area());
    return true;
}

}  // namespace

void prepareLayeredDrawing(FT_Face drawing, int size) {
    FT_Set_Pixel_Sizes(drawing, 0, FT_UInt(size));
    FT_Palette_Select(drawing, 0, nullptr);
}

std::optional<RgbaPicture> drawLayeredGlyph(FT_Face drawing, unsigned glyph, FontWork& work) {
    // The layers FreeType's colour drawing goes through, counted before any is read.
    FT_LayerIterator iterator{};
    FT_UInt layer = 0;
    FT_UInt colour = 0;
    if (!FT_Get_Color_Glyph_Layer(drawing, glyph, &layer, &colour, &iterator)) return std::nullopt;
    if (iterator.num_layers > maxGlyphLayers) {
        throw Error(QStringLiteral("its %1 layers are more than the %2 that a glyph is drawn with")
                        .arg(counted(iterator.num_layers), counted(maxGlyphLayers)));
    }
    work.take(qint64(iterator.num_layers) * layerUnits);
    if (!takeLayersWork(drawing, glyph, layer, iterator, work)) return std::nullopt;

    if (FT_Load_Glyph(drawing, glyph, FT_LOAD_COLOR | FT_LOAD_NO_BITMAP) != 0) return std::nullopt;
    // Where a layer cannot be drawn, FreeType draws the glyph's own outline instead.
    const Box outline = drawnBox(drawing->glyph->outline);
    if (outline.width > maxPictureSide || outline.rows > maxPictureSide) refuseSize(outline);
    if (FT_Render_Glyph(drawing->glyph, FT_RENDER_MODE_NORMAL) != 0) return std::nullopt;
    const FT_Bitmap& bitmap = drawing->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || bitmap.width == 0 || bitmap.rows == 0)
        return std::nullopt;
    if (bitmap.width > unsigned(maxPictureSide) || bitmap.rows > unsigned(maxPictureSide))
        refuseSize({0, 0, bitmap.width, bitmap.rows});
    RgbaPicture picture{int(bitmap.width), int(bitmap.rows), QByteArray()};
    picture.pixels.resize(qsizetype(bitmap.width) * bitmap.rows * 4);
    auto* out = reinterpret_cast<unsigned char*>(picture.pixels.data());
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char* in = bitmap.buffer + qsizetype(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column, in += 4, out += 4) {
            // FreeType's BGRA is premultiplied; PNG's alpha is straight.
            const unsigned alpha = in[3];
            const auto straight = [alpha](unsigned channel) {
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
