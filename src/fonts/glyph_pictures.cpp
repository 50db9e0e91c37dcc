#include "fonts/glyph_pictures.h"

#include "core/error.h"
#include "fonts/colr_paint.h"
#include "fonts/font_face.h"
#include "fonts/layered_glyph.h"
#include "fonts/sequence_shaper.h"
#include "fonts/stored_png.h"
#include "pictures/picture.h"
#include "pictures/picture_formats.h"
#include "pictures/png_encoder.h"

#include FT_COLOR_H
#include <hb-ot.h>

namespace zephrane::fonts {
namespace {

constexpr int defaultDrawnSize = 72;

GlyphPicture without(GlyphOutcome outcome, unsigned glyph = 0) {
    return {outcome, {}, {}, glyph};
}

// A glyph of a drawn form: its COLR version 1 paint graph where it has one, else its
// version 0 layers; its work taken from the font's.
std::optional<RgbaPicture> drawnGlyph(const FontFace& face, const std::optional<ColrTable>& paints,
                                      unsigned glyph, FontWork& work) {
    if (paints && paints->rootPaint(glyph))
        return drawColrPaint(face.drawing(), *paints, glyph, &work);
    if (hb_ot_color_glyph_get_layers(face.face(), glyph, 0, nullptr, nullptr) == 0)
        return std::nullopt;
    return drawLayeredGlyph(face.drawing(), glyph, work);
}

}  // namespace

struct GlyphPictures::Open {
    Open(const QString& path, unsigned index) : face(path, index), shaper(face.font()) {
        if (face.form() == ColourForm::PaintGraphs) paints.emplace(face.drawing());
    }
    FontFace face;
    SequenceShaper shaper;
    std::optional<ColrTable> paints;  // for a font of paint graphs
    int size = 0;                     // the strike's, or the drawing's
    FontWork work;
};

QString glyphOutcomeText(GlyphOutcome outcome) {
    switch (outcome) {
        case GlyphOutcome::Picture:
            return QStringLiteral("pictures");
        case GlyphOutcome::NotInFont:
            return QStringLiteral("not in the font");
        case GlyphOutcome::SeveralGlyphs:
            return QStringLiteral("drawn as more than one glyph");
        case GlyphOutcome::NoColour:
            return QStringLiteral("a glyph without a colour picture");
        case GlyphOutcome::OtherBitmap:
            return QStringLiteral("a bitmap that is not PNG");
        case GlyphOutcome::SvgOnly:
            return QStringLiteral("SVG only");
        case GlyphOutcome::ColrVersion1:
            return QStringLiteral("COLR version 1");
    }
    return {};
}

int maxGlyphSize() {
    return maxPictureSide;
}

GlyphPictures::GlyphPictures(const QString& path, unsigned face, int size)
    : open_(std::make_unique<Open>(path, face)) {
    const FontFace& opened = open_->face;
    if (opened.form() == ColourForm::PngBitmaps) {
        open_->size = chooseStrike(opened.font(), opened.drawing(), size).ppem;
    } else {
        open_->size = size == 0 ? defaultDrawnSize : size;
        prepareLayeredDrawing(opened.drawing(), open_->size);
    }
}

GlyphPictures::~GlyphPictures() = default;

GlyphPicture GlyphPictures::pictureFor(std::span<const char32_t> codePoints) {
    const ShapedSequence shaped = open_->shaper.shape(codePoints);
    if (shaped.kind == ShapedSequence::Kind::NotInFont) return without(GlyphOutcome::NotInFont);
    if (shaped.kind == ShapedSequence::Kind::SeveralGlyphs)
        return without(GlyphOutcome::SeveralGlyphs);
    const FontFace& face = open_->face;
    try {
        if (face.form() == ColourForm::PngBitmaps) {
            QByteArray png = storedPng(face.font(), shaped.glyph);
            if (!png.isEmpty()) {
                // Its check at import decodes every pixel and reads every byte.
                const std::optional<QSize> size = pngSize(png);
                open_->work.take((size ? qint64(size->width()) * size->height() : 0) + png.size());
                return {GlyphOutcome::Picture, std::move(png), {}, shaped.glyph};
            }
        } else if (face.form() != ColourForm::Undrawn) {
            if (const std::optional<RgbaPicture> drawn =
                    drawnGlyph(face, open_->paints, shaped.glyph, open_->work)) {
                return {GlyphOutcome::Picture,
                        encodeRgbaPng(drawn->width, drawn->height, drawn->pixels),
                        {},
                        shaped.glyph};
            }
        }
    } catch (const Error& refused) {
        return {GlyphOutcome::NoColour, QByteArray(), refused.message(), shaped.glyph};
    }
    // Why there is no picture, for the count of each reason.
    hb_blob_t* svg = hb_ot_color_glyph_reference_svg(face.face(), shaped.glyph);
    const bool hasSvg = hb_blob_get_length(svg) > 0;
    hb_blob_destroy(svg);
    if (hasSvg) return without(GlyphOutcome::SvgOnly, shaped.glyph);
    FT_OpaquePaint paint{nullptr, 1};
    if (FT_Get_Color_Glyph_Paint(face.drawing(), shaped.glyph, FT_COLOR_INCLUDE_ROOT_TRANSFORM,
                                 &paint))
        return without(GlyphOutcome::ColrVersion1, shaped.glyph);
    if (face.form() == ColourForm::PngBitmaps &&
        FT_Load_Glyph(face.drawing(), shaped.glyph, FT_LOAD_COLOR) != 0)
        return without(GlyphOutcome::OtherBitmap, shaped.glyph);
    return without(GlyphOutcome::NoColour, shaped.glyph);
}

void GlyphPictures::checkUnchanged() const {
    open_->face.file().checkUnchanged();
}

bool GlyphPictures::givesStoredPngs() const {
    return open_->face.form() == ColourForm::PngBitmaps;
}

QString GlyphPictures::formText() const {
    switch (open_->face.form()) {
        case ColourForm::PngBitmaps:
            return QStringLiteral("PNG bitmaps");
        case ColourForm::LayeredOutlines:
            return QStringLiteral("COLR layers drawn %1 px high").arg(open_->size);
        case ColourForm::PaintGraphs:
            return QStringLiteral("COLR v1 drawn %1 px to the em").arg(open_->size);
        case ColourForm::Undrawn:
            break;
    }
    return QStringLiteral("SVG glyphs, not drawn here");
}

}  // namespace zephrane::fonts
