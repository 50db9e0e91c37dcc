#include "fonts/font_face.h"

#include "core/error.h"

#include <QFile>
#include <QFileInfo>

#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>

namespace zephrane::fonts {

FontFace::FontFace(const QString& path, unsigned index) : path_(path) {
    const QFileInfo info(path);
    if (!info.exists()) fail(QStringLiteral("does not exist"));
    if (!info.isFile()) fail(QStringLiteral("is not a regular file"));
    // Mapped, so that a font of tens of megabytes costs only the pages its glyphs are on.
    blob_ = hb_blob_create_from_file_or_fail(QFile::encodeName(path).constData());
    if (!blob_) fail(QStringLiteral("cannot be read"));
    const unsigned faces = hb_face_count(blob_);
    if (faces == 0)
        fail(
            QStringLiteral("is not a font that is read here (TrueType, OpenType "
                           "or a collection of them)"));
    if (index >= faces) {
        fail(QStringLiteral("has %1 face%2; #%3 is past the end (faces count from 0)")
                 .arg(faces)
                 .arg(faces == 1 ? QString() : QStringLiteral("s"))
                 .arg(index));
    }
    face_ = hb_face_create(blob_, index);
    font_ = hb_font_create(face_);
    if (FT_Init_FreeType(&library_) != 0)
        fail(QStringLiteral("cannot be opened: FreeType does not start"));
    if (FT_New_Memory_Face(library_,
                           reinterpret_cast<const FT_Byte*>(hb_blob_get_data(blob_, nullptr)),
                           FT_Long(hb_blob_get_length(blob_)), FT_Long(index), &drawing_) != 0) {
        drawing_ = nullptr;
        fail(QStringLiteral("is malformed: FreeType cannot open its face"));
    }
    checkWhole();
    form_ = findForm();
}

FontFace::~FontFace() {
    if (drawing_) FT_Done_Face(drawing_);
    if (library_) FT_Done_FreeType(library_);
    hb_font_destroy(font_);
    hb_face_destroy(face_);
    hb_blob_destroy(blob_);
}

void FontFace::fail(const QString& what) const {
    throw Error(QStringLiteral("The font \"%1\" %2.").arg(quoted(path_), what));
}

// A table that the directory declares longer than what the file holds is a file cut short:
// FreeType leaves such a table out of the tables it lists, and HarfBuzz gives it cut.
void FontFace::checkWhole() const {
    FT_ULong tables = 0;
    FT_Sfnt_Table_Info(drawing_, 0, nullptr, &tables);
    const unsigned declared = hb_face_get_table_tags(face_, 0, nullptr, nullptr);
    if (declared != tables) {
        fail(QStringLiteral("is cut short or malformed: %1 of the %2 tables it declares lie "
                            "within the file")
                 .arg(tables)
                 .arg(declared));
    }
    for (FT_UInt table = 0; table < tables; ++table) {
        FT_ULong tag = 0;
        FT_ULong length = 0;
        if (FT_Sfnt_Table_Info(drawing_, table, &tag, &length) != 0) continue;
        hb_blob_t* held = hb_face_reference_table(face_, hb_tag_t(tag));
        const FT_ULong got = hb_blob_get_length(held);
        hb_blob_destroy(held);
        if (got < length) {
            char name[5] = {};
            hb_tag_to_string(hb_tag_t(tag), name);
            fail(QStringLiteral("is cut short: its table \"%1\" holds %2 of its %3 bytes")
                     .arg(QString::fromLatin1(name))
                     .arg(got)
                     .arg(length));
        }
    }
}

ColourForm FontFace::findForm() const {
    if (hb_ot_color_has_png(face_)) return ColourForm::PngBitmaps;
    if (hb_ot_color_has_layers(face_)) return ColourForm::LayeredOutlines;
    FT_ULong colourTable = 0;
    const bool hasColr = FT_Load_Sfnt_Table(drawing_, FT_MAKE_TAG('C', 'O', 'L', 'R'), 0, nullptr,
                                            &colourTable) == 0 &&
                         colourTable > 0;
    if (hb_ot_color_has_svg(face_) || hasColr) return ColourForm::Undrawn;
    fail(QStringLiteral("has no colour glyphs (no PNG bitmaps, no COLR layers, no SVG)"));
}

}  // namespace zephrane::fonts
