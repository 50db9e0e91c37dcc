/*
 * Turns a code point sequence into one glyph's PNG, or into the reason why there is none. A
 * ColourFont opens the face, settles its form and size, and hands out drawers that read its shared
 * bytes and paint table. A GlyphDrawer shapes the sequence, asks the tables whether the glyph has
 * a picture, then fetches or draws it while counting on a FontWork made for that glyph. The count
 * travels in the GlyphPicture until takeWork charges it to the font's own, which GlyphPictures
 * does right after each picture.
 */
#include "fonts/glyph_pictures.h"

#include "core/error.h"
#include "fonts/colr_paint.h"
#include "fonts/font_face.h"
#include "fonts/layered_glyph.h"
#include "fonts/sequence_shaper.h"
#include "fonts/stored_png.h"
#include "fonts/svg_glyph.h"
#include "pictures/picture.h"
#include "pictures/picture_formats.h"
#include "pictures/png_encoder.h"

#include FT_COLOR_H
#include <hb-ot.h>

namespace zephrane::fonts {
namespace {

constexpr int defaultDrawnSize = 72;

GlyphPicture without(GlyphOutcome outcome, unsigned glyph = 0) {
    return {outcome, {}, {}, glyph, 0};
}

}  // namespace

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
        case GlyphOutcome::Refused:
            return QStringLiteral("refused");
    }
    return {};
}

// Charges work already done, so a finished PNG is dropped here when it does not fit. Once the
// font's work is spent, take throws for 0 units as well.
void takeWork(GlyphPicture& picture, FontWork& fontWork) {
    try {
        fontWork.take(picture.work);
    } catch (const Error& refused) {
        picture.outcome = GlyphOutcome::Refused;
        picture.png.clear();
        picture.problem = refused.message();
    }
}

int maxGlyphSize() {
    return maxPictureSide;
}

// The face is opened in the initializer list, so a font that cannot be opened throws before any
// other member is filled.
ColourFont::ColourFont(const QString& path, unsigned face, int size)
    : checked_(std::make_unique<FontFace>(path, face)) {
    bytes_ = std::make_shared<const FaceBytes>(checked_->bytes());
    // HarfBuzz makes the default language that shaping takes once a process, without a lock;
    // made here, on the thread that opens the fonts, before any other thread shapes with them.
    hb_language_get_default();
    form_ = checked_->form();
    // FreeType leaves the name null when the font gives none; family_ then stays empty.
    if (const char* family = checked_->drawing()->family_name) family_ = QString::fromUtf8(family);
    if (form_ == ColourForm::PngBitmaps) {
        // Keeps the strike's real size, not the one asked for: with strikes of 109 and 136, a size
        // of 120 gives 109 (11 away against 16). Each drawer then asks for 109 and lands on the
        // same strike.
        size_ = chooseStrike(checked_->font(), checked_->drawing(), size).ppem;
    } else {
        size_ = size == 0 ? defaultDrawnSize : size;
        if (form_ == ColourForm::PaintGraphs)
            paints_ = std::make_shared<const ColrTable>(checked_->drawing());
    }
}

ColourFont::~ColourFont() = default;

// The first call hands over the face opened by the constructor, which leaves checked_ null; later
// calls open a new face over the same bytes. The lock covers only the move, so threads do not wait
// for each other's opening. The drawer keeps a reference to this font, which must outlive it.
std::unique_ptr<GlyphDrawer> ColourFont::drawer() const {
    std::unique_ptr<FontFace> face;
    {
        const std::lock_guard lock(mutex_);
        face = std::move(checked_);
    }
    if (!face) face = std::make_unique<FontFace>(*bytes_, form_);
    return std::make_unique<GlyphDrawer>(*this, std::move(face));
}

const QString& ColourFont::path() const {
    return bytes_->file->path();
}

void ColourFont::checkUnchanged() const {
    bytes_->file->checkUnchanged();
}

bool ColourFont::givesStoredPngs() const {
    return form_ == ColourForm::PngBitmaps;
}

QString ColourFont::formText() const {
    switch (form_) {
        case ColourForm::PngBitmaps:
            return QStringLiteral("PNG bitmaps");
        case ColourForm::LayeredOutlines:
            return QStringLiteral("COLR layers drawn %1 px high").arg(size_);
        case ColourForm::PaintGraphs:
            return QStringLiteral("COLR v1 drawn %1 px to the em").arg(size_);
        case ColourForm::SvgDocuments:
            return QStringLiteral("SVG glyphs drawn %1 px to the em").arg(size_);
        case ColourForm::Undrawn:
            break;
    }
    return QStringLiteral("COLR, not drawn here");
}

// The shaper uses the font inside face_, so face_ is declared before it: built first, destroyed
// last.
GlyphDrawer::GlyphDrawer(const ColourFont& font, std::unique_ptr<FontFace> face)
    : font_(font),
      face_(std::move(face)),
      shaper_(std::make_unique<SequenceShaper>(face_->font())) {
    // Each face is set to the size itself; the strike is the one the font chose.
    if (font_.form_ == ColourForm::PngBitmaps)
        chooseStrike(face_->font(), face_->drawing(), font_.size_);
    else
        prepareLayeredDrawing(face_->drawing(), font_.size_);
}

GlyphDrawer::~GlyphDrawer() = default;

// Draws nothing: a single glyph is checked against the tables, and reason() is asked only when
// hasPicture() says no.
ShapedGlyph GlyphDrawer::shape(std::span<const char32_t> codePoints) {
    const ShapedSequence shaped = shaper_->shape(codePoints);
    if (shaped.kind == ShapedSequence::Kind::NotInFont) return {GlyphOutcome::NotInFont, 0};
    if (shaped.kind == ShapedSequence::Kind::SeveralGlyphs) return {GlyphOutcome::SeveralGlyphs, 0};
    return {hasPicture(shaped.glyph) ? GlyphOutcome::Picture : reason(shaped.glyph), shaped.glyph};
}

// A drawing that paints nothing is no error: it gets its outcome from reason(), so an SVG glyph
// that comes out empty is reported as SvgOnly.
GlyphPicture GlyphDrawer::draw(unsigned glyph) {
    FontWork work;
    GlyphPicture given{GlyphOutcome::Picture, {}, {}, glyph, 0};
    try {
        if (std::optional<QByteArray> png = picture(glyph, work))
            given.png = std::move(*png);
        else
            given.outcome = reason(glyph);
    } catch (const Error& refused) {
        given.outcome = GlyphOutcome::Refused;
        given.problem = refused.message();
    }
    // A take that threw was not added, so a refused glyph still reports the units counted before
    // its refusal.
    given.work = work.taken();
    return given;
}

GlyphPicture GlyphDrawer::pictureFor(std::span<const char32_t> codePoints) {
    const ShapedGlyph shaped = shape(codePoints);
    if (shaped.outcome != GlyphOutcome::Picture) return without(shaped.outcome, shaped.glyph);
    return draw(shaped.glyph);
}

// Read from the font's tables alone, without drawing: which of a split font's files draws a
// sequence is told the same way however the drawing goes.
bool GlyphDrawer::hasPicture(unsigned glyph) const {
    const FontFace& face = *face_;
    switch (font_.form_) {
        case ColourForm::PngBitmaps:
            // Looks in the strike that the constructor set on this face's font.
            return !storedPng(face.font(), glyph).isEmpty();
        case ColourForm::PaintGraphs:
            // A font of paint graphs can also hold glyphs with plain layers only; these go on to
            // the layer check. picture() must choose between the two in the same way.
            if (font_.paints_->rootPaint(glyph)) return true;
            [[fallthrough]];
        case ColourForm::LayeredOutlines:
            return hb_ot_color_glyph_get_layers(face.face(), glyph, 0, nullptr, nullptr) > 0;
        case ColourForm::SvgDocuments:
            return hasSvgGlyph(face.face(), glyph);
        case ColourForm::Undrawn:
            break;
    }
    return false;
}

// The glyph's PNG; nothing when its drawing paints nothing.
std::optional<QByteArray> GlyphDrawer::picture(unsigned glyph, FontWork& work) {
    const FontFace& face = *face_;
    if (font_.form_ == ColourForm::PngBitmaps) {
        QByteArray png = storedPng(face.font(), glyph);
        // Its check at import decodes every pixel and reads every byte.
        const std::optional<QSize> size = pngSize(png);
        // A 136 × 128 PNG of 5,000 bytes takes 17,408 + 5,000 = 22,408 units; one whose size
        // cannot be read counts its bytes alone. The cast comes before the product so that it is
        // made in 64 bits.
        work.take((size ? qint64(size->width()) * size->height() : 0) + png.size());
        return png;
    }
    // paints_ is set only for paint graphs, so it is tested before use. The SVG drawing is handed
    // the size, while the other two draw at the size the constructor set on the face.
    const std::optional<RgbaPicture> drawn =
        font_.form_ == ColourForm::SvgDocuments
            ? drawSvgGlyph(face.face(), glyph, font_.size_, work)
        : font_.paints_ && font_.paints_->rootPaint(glyph)
            ? drawColrPaint(face.drawing(), *font_.paints_, glyph, &work)
            : drawLayeredGlyph(face.drawing(), glyph, work);
    if (!drawn) return std::nullopt;
    return encodeRgbaPng(drawn->width, drawn->height, drawn->pixels);
}

// Why a glyph has no picture, for the count of each reason.
GlyphOutcome GlyphDrawer::reason(unsigned glyph) const {
    // The first match wins: a glyph with both an SVG document and a version 1 paint counts as
    // SvgOnly.
    const FontFace& face = *face_;
    if (hasSvgGlyph(face.face(), glyph)) return GlyphOutcome::SvgOnly;
    FT_OpaquePaint paint{nullptr, 1};
    if (FT_Get_Color_Glyph_Paint(face.drawing(), glyph, FT_COLOR_INCLUDE_ROOT_TRANSFORM, &paint))
        return GlyphOutcome::ColrVersion1;
    // With a strike selected, a failed load means a graphic FreeType cannot decode, while a glyph
    // without one falls through to NoColour.
    if (font_.form_ == ColourForm::PngBitmaps &&
        FT_Load_Glyph(face.drawing(), glyph, FT_LOAD_COLOR) != 0)
        return GlyphOutcome::OtherBitmap;
    return GlyphOutcome::NoColour;
}

// font_ is declared before drawer_, which refers to it, and so is destroyed after it.
GlyphPictures::GlyphPictures(const QString& path, unsigned face, int size)
    : font_(path, face, size), drawer_(font_.drawer()) {}

GlyphPictures::~GlyphPictures() = default;

GlyphPicture GlyphPictures::pictureFor(std::span<const char32_t> codePoints) {
    GlyphPicture picture = drawer_->pictureFor(codePoints);
    takeWork(picture, work_);
    return picture;
}

}  // namespace zephrane::fonts
