#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <span>

namespace zephrane::fonts {

// Why a sequence gave no picture, or that it gave one.
enum class GlyphOutcome {
    Picture,
    NotInFont,      // a code point the font has no glyph for
    SeveralGlyphs,  // drawn, but as more than one glyph
    NoColour,       // one glyph without a colour picture
    OtherBitmap,    // a strike's graphic that is not PNG (JPEG, TIFF, ...)
    SvgOnly,        // a picture only as SVG
    ColrVersion1,   // a COLR version 1 paint
};
inline constexpr int glyphOutcomeCount = 7;

// "not in the font", "drawn as more than one glyph", ...
QString glyphOutcomeText(GlyphOutcome outcome);

struct GlyphPicture {
    GlyphOutcome outcome = GlyphOutcome::NotInFont;
    // For Picture: the stored PNG's bytes, or the drawn glyph's. A stored PNG's bytes lie in
    // the font's bytes, valid while the GlyphPictures that gave them lives.
    QByteArray png;
    // Why a glyph is refused: it is over the picture limit, its paint graph is malformed or
    // too deep, or it is over the work one glyph or one font may take; "its layers cover ...".
    QString problem;
    unsigned glyph = 0;  // the glyph shaped, when there is one
};

// The pictures that one face of a colour emoji font gives for emoji sequences: a font of PNG
// bitmaps gives each glyph's PNG as stored in the strike nearest `size` (the largest for 0); a
// font of COLR layers (version 0) or paint graphs (version 1) gives the glyph drawn `size`
// pixels to the em (72 for 0). The work of all the pictures is bounded (see FontWork). Opening
// fails with an Error naming the font (see FontFace). Not to be shared between threads.
class GlyphPictures {
  public:
    GlyphPictures(const QString& path, unsigned face, int size);
    ~GlyphPictures();
    GlyphPictures(const GlyphPictures&) = delete;
    GlyphPictures& operator=(const GlyphPictures&) = delete;

    GlyphPicture pictureFor(std::span<const char32_t> codePoints);
    // "PNG bitmaps", "COLR layers drawn 72 px high", ...
    QString formText() const;
    // Whether the pictures are the font's own PNGs, each of the strike's size.
    bool givesStoredPngs() const;
    // Fails with an Error naming the font when its file changed since it was read.
    void checkUnchanged() const;

  private:
    struct Open;
    std::unique_ptr<Open> open_;
};

// The largest --size: a drawing is bounded by the picture limit.
int maxGlyphSize();

}  // namespace zephrane::fonts
