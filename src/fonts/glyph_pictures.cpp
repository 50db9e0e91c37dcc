#include "fonts/glyph_pictures.h"

#include "core/error.h"
#include "fonts/font_face.h"
#include "fonts/layered_glyph.h"
#include "fonts/sequence_shaper.h"
#include "fonts/stored_png.h"
#include "pictures/picture.h"
#include "pictures/rgba_png.h"

#include FT_COLOR_H
#include <hb-ot.h>

#include <malloc.h>

namespace zephrane::fonts {
namespace {

constexpr int defaultDrawnSize = 72;
constexpr int keptForReuse = 8 * 1024 * 1024;

GlyphPicture without(GlyphOutcome outcome) {
    return {outcome, {}, {}};
}

}  // namespace

struct GlyphPictures::Open {
    Open(const QString& path, unsigned index) : face(path, index), shaper(face.font()) {}
    FontFace face;
    SequenceShaper shaper;
    int size = 0;  // the strike's, or the drawing's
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
        // Each drawn picture's compression takes a quarter megabyte from zlib; glibc would give
        // it back to the system after every picture, at a page-table flush each time, which
        // was half of the drawing's time. A few megabytes are kept for reuse instead.
        mallopt(M_MMAP_THRESHOLD, keptForReuse / 4);
        mallopt(M_TRIM_THRESHOLD, keptForReuse);
    }
}

GlyphPictures::~GlyphPictures() = default;

GlyphPicture GlyphPictures::pictureFor(std::span<const char32_t> codePoints) {
    const ShapedSequence shaped = open_->shaper.shape(codePoints);
    if (shaped.kind == ShapedSequence::Kind::NotInFont) return without(GlyphOutcome::NotInFont);
    if (shaped.kind == ShapedSequence::Kind::SeveralGlyphs)
        return without(GlyphOutcome::SeveralGlyphs);
    const FontFace& face = open_->face;
    if (face.form() == ColourForm::PngBitmaps) {
        QByteArray png = storedPng(face.font(), shaped.glyph);
        if (!png.isEmpty()) return {GlyphOutcome::Picture, std::move(png), {}};
    } else if (face.form() == ColourForm::LayeredOutlines &&
               hb_ot_color_glyph_get_layers(face.face(), shaped.glyph, 0, nullptr, nullptr) > 0) {
        try {
            if (const std::optional<RgbaPicture> drawn =
                    drawLayeredGlyph(face.drawing(), shaped.glyph))
                return {GlyphOutcome::Picture, rgbaPng(*drawn), {}};
        } catch (const Error& refused) {
            return {GlyphOutcome::NoColour, QByteArray(), refused.message()};
        }
    }
    // Why there is no picture, for the count of each reason.
    hb_blob_t* svg = hb_ot_color_glyph_reference_svg(face.face(), shaped.glyph);
    const bool hasSvg = hb_blob_get_length(svg) > 0;
    hb_blob_destroy(svg);
    if (hasSvg) return without(GlyphOutcome::SvgOnly);
    FT_OpaquePaint paint{nullptr, 1};
    if (FT_Get_Color_Glyph_Paint(face.drawing(), shaped.glyph, FT_COLOR_INCLUDE_ROOT_TRANSFORM,
                                 &paint))
        return without(GlyphOutcome::ColrVersion1);
    if (face.form() == ColourForm::PngBitmaps &&
        FT_Load_Glyph(face.drawing(), shaped.glyph, FT_LOAD_COLOR) != 0)
        return without(GlyphOutcome::OtherBitmap);
    return without(GlyphOutcome::NoColour);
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
        case ColourForm::Undrawn:
            break;
    }
    return QStringLiteral("SVG or COLR version 1 glyphs, not drawn here");
}

}  // namespace zephrane::fonts
