#pragma once

#include "fonts/font_work.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace zephrane::fonts {

class ColrTable;
class FontFace;
struct FaceBytes;
class SequenceShaper;
enum class ColourForm;

// Why a sequence gave no picture, or that it gave one.
enum class GlyphOutcome {
    Picture,
    NotInFont,      // a code point the font has no glyph for
    SeveralGlyphs,  // drawn, but as more than one glyph
    NoColour,       // one glyph without a colour picture
    OtherBitmap,    // a strike's graphic that is not PNG (JPEG, TIFF, ...)
    SvgOnly,        // a picture only as SVG
    ColrVersion1,   // a COLR version 1 paint
    Refused,        // a picture refused, told as a problem
};
inline constexpr int glyphOutcomeCount = 8;

// "not in the font", "drawn as more than one glyph", ...
QString glyphOutcomeText(GlyphOutcome outcome);

struct GlyphPicture {
    GlyphOutcome outcome = GlyphOutcome::NotInFont;
    // For Picture: the stored PNG's bytes, or the drawn glyph's. A stored PNG's bytes lie in
    // the font's bytes (a web font's: in its tables as FreeType unpacked them), valid while the
    // ColourFont that gave them lives.
    QByteArray png;
    // For Refused: why; it is over the picture limit, its paint graph is malformed or too
    // deep, or it is over the work one glyph or one font may take; "its layers cover ...".
    QString problem;
    unsigned glyph = 0;  // the glyph shaped, when there is one
    qint64 work = 0;     // what it took, to be taken from the font's work (see takeWork)
};

// Takes a picture's work from its font's, refusing the picture when the font's is spent.
void takeWork(GlyphPicture& picture, FontWork& fontWork);

class GlyphDrawer;

// One face of a colour emoji font, checked once (see FontFace) and drawn on any number of
// threads, each with a GlyphDrawer of its own, all reading the one copy of the file's bytes: a
// font of PNG bitmaps gives each glyph's PNG as stored in the strike nearest `size` (the
// largest for 0); a font of COLR layers (version 0), paint graphs (version 1) or SVG glyphs
// gives the glyph drawn `size` pixels to the em (72 for 0). Opening fails with an Error naming
// the font.
class ColourFont {
  public:
    ColourFont(const QString& path, unsigned face, int size);
    ~ColourFont();
    ColourFont(const ColourFont&) = delete;
    ColourFont& operator=(const ColourFont&) = delete;

    // A drawer for one thread; from any thread.
    std::unique_ptr<GlyphDrawer> drawer() const;
    const QString& path() const;
    // The family's name, as FreeType reads it from the name table.
    const QString& familyName() const { return family_; }
    // "PNG bitmaps", "COLR layers drawn 72 px high", ...
    QString formText() const;
    // Whether the pictures are the font's own PNGs, each of the strike's size.
    bool givesStoredPngs() const;
    // Fails with an Error naming the font when its file changed since it was read.
    void checkUnchanged() const;

  private:
    friend class GlyphDrawer;
    std::shared_ptr<const FaceBytes> bytes_;
    ColourForm form_;
    int size_ = 0;  // the strike's, or the drawing's
    QString family_;
    std::shared_ptr<const ColrTable> paints_;  // for a font of paint graphs; read by every drawer
    mutable std::mutex mutex_;
    mutable std::unique_ptr<FontFace> checked_;  // the face checked, the first drawer's
};

// What shaping a sequence with one font gave: Picture for one glyph that the font has a
// picture for (stored or to be drawn), else why there is none; the glyph, when there is one.
struct ShapedGlyph {
    GlyphOutcome outcome = GlyphOutcome::NotInFont;
    unsigned glyph = 0;
};

// Shapes sequences with one font and gives their pictures, with a face of its own. Not to be
// shared between threads.
class GlyphDrawer {
  public:
    GlyphDrawer(const ColourFont& font, std::unique_ptr<FontFace> face);
    ~GlyphDrawer();
    GlyphDrawer(const GlyphDrawer&) = delete;
    GlyphDrawer& operator=(const GlyphDrawer&) = delete;

    ShapedGlyph shape(std::span<const char32_t> codePoints);
    // The picture of a glyph that shape() gave as having one, and the work it took, counted as
    // it is drawn: a glyph alone past what one font may take is refused there; its work is the
    // font's to take (takeWork). Refused with the problem when it cannot be a picture.
    GlyphPicture draw(unsigned glyph);
    // shape(), then draw() where there is a picture.
    GlyphPicture pictureFor(std::span<const char32_t> codePoints);

  private:
    bool hasPicture(unsigned glyph) const;
    std::optional<QByteArray> picture(unsigned glyph, FontWork& work);
    GlyphOutcome reason(unsigned glyph) const;

    const ColourFont& font_;
    std::unique_ptr<FontFace> face_;
    std::unique_ptr<SequenceShaper> shaper_;
};

// One font and one drawer, its work taken glyph by glyph as they are drawn: for a caller on
// one thread. Not to be shared between threads.
class GlyphPictures {
  public:
    GlyphPictures(const QString& path, unsigned face, int size);
    ~GlyphPictures();

    GlyphPicture pictureFor(std::span<const char32_t> codePoints);
    const ColourFont& font() const { return font_; }

  private:
    ColourFont font_;
    std::unique_ptr<GlyphDrawer> drawer_;
    FontWork work_;
};

// The largest --size: a drawing is bounded by the picture limit.
int maxGlyphSize();

}  // namespace zephrane::fonts
