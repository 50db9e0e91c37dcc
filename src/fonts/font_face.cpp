#include "fonts/font_face.h"

#include "core/error.h"
#include "fonts/colr_table.h"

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
    blob_.reset(hb_blob_create_from_file_or_fail(QFile::encodeName(path).constData()));
    if (!blob_) fail(QStringLiteral("cannot be read"));
    const unsigned faces = hb_face_count(blob_.get());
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
    face_.reset(hb_face_create(blob_.get(), index));
    font_.reset(hb_font_create(face_.get()));
    FT_Library library = nullptr;
    const bool started = FT_Init_FreeType(&library) == 0;
    library_.reset(library);
    if (!started) fail(QStringLiteral("cannot be opened: FreeType does not start"));
    FT_Face drawing = nullptr;
    const FT_Error opened = FT_New_Memory_Face(
        library_.get(), reinterpret_cast<const FT_Byte*>(hb_blob_get_data(blob_.get(), nullptr)),
        FT_Long(hb_blob_get_length(blob_.get())), FT_Long(index), &drawing);
    drawing_.reset(opened == 0 ? drawing : nullptr);
    if (opened != 0) fail(QStringLiteral("is malformed: FreeType cannot open its face"));
    checkWhole();
    form_ = findForm();
}

void FontFace::fail(const QString& what) const {
    throw Error(QStringLiteral("The font \"%1\" %2.").arg(quoted(path_), what));
}

// A table that the directory declares longer than what the file holds is a file cut short:
// FreeType leaves such a table out of the tables it lists, and HarfBuzz gives it cut.
void FontFace::checkWhole() const {
    FT_ULong tables = 0;
    FT_Sfnt_Table_Info(drawing_.get(), 0, nullptr, &tables);
    const unsigned declared = hb_face_get_table_tags(face_.get(), 0, nullptr, nullptr);
    if (declared != tables) {
        fail(QStringLiteral("is cut short or malformed: %1 of the %2 tables it declares lie "
                            "within the file")
                 .arg(tables)
                 .arg(declared));
    }
    for (FT_UInt table = 0; table < tables; ++table) {
        FT_ULong tag = 0;
        FT_ULong length = 0;
        if (FT_Sfnt_Table_Info(drawing_.get(), table, &tag, &length) != 0) continue;
        hb_blob_t* held = hb_face_reference_table(face_.get(), hb_tag_t(tag));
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
    if (hb_ot_color_has_png(face_.get())) return ColourForm::PngBitmaps;
    if (ColrTable(drawing_.get()).hasPaints()) return ColourForm::PaintGraphs;
    if (hb_ot_color_has_layers(face_.get())) return ColourForm::LayeredOutlines;
    FT_ULong colourTable = 0;
    const bool hasColr = FT_Load_Sfnt_Table(drawing_.get(), FT_MAKE_TAG('C', 'O', 'L', 'R'), 0,
                                            nullptr, &colourTable) == 0 &&
                         colourTable > 0;
    if (hb_ot_color_has_svg(face_.get()) || hasColr) return ColourForm::Undrawn;
    fail(QStringLiteral("has no colour glyphs (no PNG bitmaps, no COLR layers, no SVG)"));
}

}  // namespace zephrane::fonts
