#pragma once

#include "fonts/font_file.h"

#include <QString>

#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

namespace zephrane::fonts {

// What a face draws its colour glyphs with.
enum class ColourForm {
    PngBitmaps,       // CBDT/CBLC or sbix strikes, given as the font stores them
    LayeredOutlines,  // COLR version 0 with CPAL, drawn
    PaintGraphs,      // COLR version 1 (with any version 0 glyphs beside), drawn
    Undrawn,          // only forms that are not drawn here (SVG)
};

// The highest face index that FreeType reads as a plain face.
inline constexpr unsigned maxFaceIndex = 0xFFFF;

// One face of a font file, opened for shaping (HarfBuzz) and drawing (FreeType) alike, both
// from the one copy of the file's bytes that the face reads once (see FontFile). Its table
// directory is checked first, so that a font cut short is told as one; the face index is
// checked against the face count FreeType gives. Fails with an Error naming the font when the
// file is no font, is cut short, has no face at `index`, or has no colour glyphs at all.
class FontFace {
  public:
    FontFace(const QString& path, unsigned index);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const QString& path() const { return file_->path(); }
    const FontFile& file() const { return *file_; }
    ColourForm form() const { return form_; }
    hb_face_t* face() const { return face_.get(); }
    hb_font_t* font() const { return font_.get(); }
    FT_Face drawing() const { return drawing_.get(); }

  private:
    bool openDrawing(FT_Long index);
    ColourForm findForm() const;

    // Each owned as its library says, so that a font refused half-way through opening leaves
    // nothing behind.
    template <typename T, auto release>
    struct Releaser {
        void operator()(T* held) const { release(held); }
    };
    template <typename T, auto release>
    using Owned = std::unique_ptr<T, Releaser<T, release>>;

    // First, so that the bytes outlive every library's hold on them.
    std::unique_ptr<FontFile> file_;
    Owned<hb_blob_t, hb_blob_destroy> blob_;
    Owned<hb_face_t, hb_face_destroy> face_;
    Owned<hb_font_t, hb_font_destroy> font_;
    Owned<FT_LibraryRec_, FT_Done_FreeType> library_;
    Owned<FT_FaceRec_, FT_Done_Face> drawing_;  // declared last: released before its library
    ColourForm form_ = ColourForm::Undrawn;
};

}  // namespace zephrane::fonts
