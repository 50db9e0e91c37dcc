#pragma once

#include <QString>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

namespace zephrane::fonts {

// What a face draws its colour glyphs with.
enum class ColourForm {
    PngBitmaps,       // CBDT/CBLC or sbix strikes, given as the font stores them
    LayeredOutlines,  // COLR version 0 with CPAL, drawn
    Undrawn,          // only forms that are not drawn here (SVG, COLR version 1)
};

// One face of a font file, opened for shaping (HarfBuzz) and drawing (FreeType) alike. The file
// is mapped, never read whole into memory, and both libraries read the one mapping. Fails with
// an Error naming the font when the file is no font, is cut short, has no face at `index`, or
// has no colour glyphs at all.
class FontFace {
  public:
    FontFace(const QString& path, unsigned index);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const QString& path() const { return path_; }
    ColourForm form() const { return form_; }
    hb_face_t* face() const { return face_; }
    hb_font_t* font() const { return font_; }
    FT_Face drawing() const { return drawing_; }

  private:
    [[noreturn]] void fail(const QString& what) const;
    void checkWhole() const;
    ColourForm findForm() const;

    QString path_;
    hb_blob_t* blob_ = nullptr;
    hb_face_t* face_ = nullptr;
    hb_font_t* font_ = nullptr;
    FT_Library library_ = nullptr;
    FT_Face drawing_ = nullptr;
    ColourForm form_ = ColourForm::Undrawn;
};

}  // namespace zephrane::fonts
