#include "fonts/font_face.h"

#include "core/error.h"
#include "fonts/colr_table.h"
#include "fonts/table_directory.h"
#include "fonts/web_font_directory.h"

#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb-ot.h>

namespace zephrane::fonts {

FontFace::FontFace(const QString& path, unsigned index) : index_(index) {
    // FreeType reads a face index's high 16 bits as a named instance of a variable font, where
    // HarfBuzz takes the whole index: past 65,535 the two would read different faces.
    if (index > maxFaceIndex) {
        throw Error(QStringLiteral("The font \"%1\" has no face #%2 that is read here: faces are "
                                   "numbered from 0 to %3")
                        .arg(quoted(path))
                        .arg(index)
                        .arg(counted(maxFaceIndex)));
    }
    file_ = std::make_shared<const FontFile>(path);
    if (const std::optional<QString> problem = tableDirectoryProblem(file_->bytes(), index))
        file_->fail(*problem);
    startFreeType();
    // The face count of the reader that draws the face.
    const FT_Long faces = openDrawing(-1) ? drawing_->num_faces : 0;
    if (faces <= 0) file_->fail(QStringLiteral("is malformed: FreeType cannot open it"));
    if (FT_Long(index) >= faces) {
        file_->fail(QStringLiteral("has %1 face%2; #%3 is past the end (faces count from 0)")
                        .arg(counted(faces))
                        .arg(faces == 1 ? QString() : QStringLiteral("s"))
                        .arg(index));
    }
    if (!openDrawing(FT_Long(index)))
        file_->fail(QStringLiteral("is malformed: FreeType cannot open its face"));
    openShaping(index);
    form_ = findForm();
}

FontFace::FontFace(std::shared_ptr<const FontFile> file, unsigned index, ColourForm form)
    : file_(std::move(file)), index_(index), form_(form) {
    startFreeType();
    if (!openDrawing(FT_Long(index)))
        file_->fail(QStringLiteral("cannot be opened again: FreeType cannot open its face"));
    openShaping(index);
}

FontFace::~FontFace() = default;

void FontFace::startFreeType() {
    FT_Library library = nullptr;
    const bool started = FT_Init_FreeType(&library) == 0;
    library_.reset(library);
    if (!started) file_->fail(QStringLiteral("cannot be opened: FreeType does not start"));
}

bool FontFace::openDrawing(FT_Long index) {
    const QByteArray& bytes = file_->bytes();
    drawing_.reset();
    FT_Face drawing = nullptr;
    const bool opened =
        FT_New_Memory_Face(library_.get(), reinterpret_cast<const FT_Byte*>(bytes.constData()),
                           FT_Long(bytes.size()), index, &drawing) == 0;
    drawing_.reset(opened ? drawing : nullptr);
    return opened;
}

void FontFace::openShaping(unsigned index) {
    const QByteArray& bytes = file_->bytes();
    if (bytes.startsWith(woffTag) || bytes.startsWith(woff2Tag)) {
        // The tables as FreeType unpacked them; HarfBuzz holds the face until it lets it go.
        face_.reset(hb_ft_face_create_referenced(drawing_.get()));
    } else {
        // The same bytes, without a copy of HarfBuzz's own.
        blob_.reset(hb_blob_create(bytes.constData(), unsigned(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr));
        face_.reset(hb_face_create(blob_.get(), index));
    }
    font_.reset(hb_font_create(face_.get()));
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
    file_->fail(QStringLiteral("has no colour glyphs (no PNG bitmaps, no COLR layers, no SVG)"));
}

}  // namespace zephrane::fonts
