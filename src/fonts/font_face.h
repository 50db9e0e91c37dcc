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
    SvgDocuments,     // OT-SVG, each glyph's element of its document drawn
    Undrawn,          // only forms that are not drawn here (a COLR table that is neither)
};

// The highest face index that FreeType reads as a plain face.
inline constexpr unsigned maxFaceIndex = 0xFFFF;

// What every thread's face of one font opens: the file, and the bytes FreeType and HarfBuzz
// read (the file's own, or a web font's tables as FreeType unpacked them), shared.
struct FaceBytes {
    std::shared_ptr<const FontFile> file;
    QByteArray tables;   // a font or collection of TrueType or OpenType
    unsigned index = 0;  // the face's in `tables`
    bool unpacked = false;
};

// One face of a font file, opened for shaping (HarfBuzz) and drawing (FreeType) alike, both
// from the one copy of the file's bytes (see FontFile). Its table directory is checked first,
// so that a font cut short is told as one; the face index is checked against the face count
// FreeType gives. A web font (WOFF, WOFF2) is unpacked by FreeType, once: its face's tables as
// FreeType gives them are laid out as a font of their own, which every face opens, and HarfBuzz
// takes its tables from FreeType's face; any other font is read by both from the file's bytes
// as they are. Fails with an Error naming the font when the file is no font, is cut short, has
// no face at `index`, or has no colour glyphs at all. Not to be shared between threads: each
// thread opens the face again from the same bytes.
class FontFace {
  public:
    FontFace(const QString& path, unsigned index);
    // A face that a FontFace checked, opened again from its bytes without checking them again.
    FontFace(const FaceBytes& bytes, ColourForm form);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const QString& path() const { return bytes_.file->path(); }
    const FontFile& file() const { return *bytes_.file; }
    const FaceBytes& bytes() const { return bytes_; }
    ColourForm form() const { return form_; }
    hb_face_t* face() const { return face_.get(); }
    hb_font_t* font() const { return font_.get(); }
    FT_Face drawing() const { return drawing_.get(); }

  private:
    void startFreeType();
    bool openDrawing(const QByteArray& bytes, FT_Long index);
    void unpack();
    void openShaping();
    ColourForm findForm() const;

    // Each owned as its library says, so that a font refused half-way through opening leaves
    // nothing behind.
    template <typename T, auto release>
    struct Releaser {
        void operator()(T* held) const { release(held); }
    };
    template <typename T, auto release>
    using Owned = std::unique_ptr<T, Releaser<T, release>>;

    // First, so that the bytes outlive every library's hold on them; shared by every thread's
    // face of the font.
    FaceBytes bytes_;
    Owned<FT_LibraryRec_, FT_Done_FreeType> library_;
    Owned<FT_FaceRec_, FT_Done_Face> drawing_;  // released after HarfBuzz's hold on it
    Owned<hb_blob_t, hb_blob_destroy> blob_;
    Owned<hb_face_t, hb_face_destroy> face_;
    Owned<hb_font_t, hb_font_destroy> font_;
    ColourForm form_ = ColourForm::Undrawn;
};

}  // namespace zephrane::fonts
