/*
 * Opens one face for drawing with FreeType and for shaping with HarfBuzz, and settles which colour
 * form it has. The constructor from a path goes in a fixed order: table directory, face count, the
 * face itself, the unpacking of a web font, HarfBuzz, and last the colour form, which asks both
 * libraries. The FaceBytes it leaves let the other constructor open the face again without those
 * checks. Both libraries read the bytes in place, so bytes_ must outlive them.
 */
#include "fonts/font_face.h"

#include "core/error.h"
#include "fonts/colr_table.h"
#include "fonts/table_directory.h"
#include "fonts/web_font_directory.h"

#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb-ot.h>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace zephrane::fonts {

FontFace::FontFace(const QString& path, unsigned index) {
    // FreeType reads a face index's high 16 bits as a named instance of a variable font, where
    // HarfBuzz takes the whole index: past 65,535 the two would read different faces.
    if (index > maxFaceIndex) {
        throw Error(QStringLiteral("The font \"%1\" has no face #%2 that is read here: faces are "
                                   "numbered from 0 to %3")
                        .arg(quoted(path))
                        .arg(index)
                        .arg(counted(maxFaceIndex)));
    }
    bytes_.file = std::make_shared<const FontFile>(path);
    const FontFile& file = *bytes_.file;
    if (const std::optional<QString> problem = tableDirectoryProblem(file.bytes(), index))
        file.fail(*problem);
    startFreeType();
    // The face count of the reader that draws the face.
    const FT_Long faces = openDrawing(file.bytes(), -1) ? drawing_->num_faces : 0;
    if (faces <= 0) file.fail(QStringLiteral("is malformed: FreeType cannot open it"));
    if (FT_Long(index) >= faces) {
        file.fail(QStringLiteral("has %1 face%2; #%3 is past the end (faces count from 0)")
                      .arg(counted(faces))
                      .arg(faces == 1 ? QString() : QStringLiteral("s"))
                      .arg(index));
    }
    // Replaces the face that was opened with index -1 only to learn the face count.
    if (!openDrawing(file.bytes(), FT_Long(index)))
        file.fail(QStringLiteral("is malformed: FreeType cannot open its face"));
    bytes_.tables = file.bytes();  // shared, not copied
    bytes_.index = index;
    // Unpacking reads through the face just opened, and must come before openShaping, which
    // chooses HarfBuzz's source by bytes_.unpacked.
    if (file.bytes().startsWith(woffTag) || file.bytes().startsWith(woff2Tag)) unpack();
    openShaping();
    form_ = findForm();
}

// For a web font the tables are already unpacked and the index is 0, so that work is not repeated.
// The form is taken as given.
FontFace::FontFace(const FaceBytes& bytes, ColourForm form) : bytes_(bytes), form_(form) {
    startFreeType();
    if (!openDrawing(bytes_.tables, FT_Long(bytes_.index)))
        bytes_.file->fail(QStringLiteral("cannot be opened again: FreeType cannot open its face"));
    openShaping();
}

FontFace::~FontFace() = default;

void FontFace::startFreeType() {
    FT_Library library = nullptr;
    const bool started = FT_Init_FreeType(&library) == 0;
    library_.reset(library);
    if (!started) bytes_.file->fail(QStringLiteral("cannot be opened: FreeType does not start"));
}

bool FontFace::openDrawing(const QByteArray& bytes, FT_Long index) {
    // FreeType reads the given bytes without copying them, so they must live as long as the face.
    // The old face goes first, and after a failure there is none.
    drawing_.reset();
    FT_Face drawing = nullptr;
    const bool opened =
        FT_New_Memory_Face(library_.get(), reinterpret_cast<const FT_Byte*>(bytes.constData()),
                           FT_Long(bytes.size()), index, &drawing) == 0;
    drawing_.reset(opened ? drawing : nullptr);
    return opened;
}

// The web font's face, unpacked by FreeType, laid out as a font of its own, so that every
// thread's face opens it without unpacking the file again, and all read the one copy.
void FontFace::unpack() {
    FT_Face face = drawing_.get();
    FT_ULong count = 0;
    FT_Sfnt_Table_Info(face, 0, nullptr, &count);
    struct Table {
        FT_ULong tag = 0;
        FT_ULong length = 0;
    };
    std::vector<Table> tables;
    for (FT_UInt at = 0; at < count; ++at) {
        Table table;
        if (FT_Sfnt_Table_Info(face, at, &table.tag, &table.length) == 0) tables.push_back(table);
    }
    // Tables start at multiples of four bytes: a length of 5 takes up 8, and 8 stays 8.
    const auto padded = [](qint64 length) { return (length + 3) & ~qint64(3); };
    // The header takes 12 bytes and each record 16, so with 10 tables the first starts at 172. The
    // copying below advances by the same padded lengths, so no table runs past the buffer.
    qint64 size = 12 + 16 * qint64(tables.size());
    for (const Table& table : tables)
        size += padded(qint64(table.length));
    QByteArray font(size, '\0');
    auto* out = reinterpret_cast<uchar*>(font.data());
    const bool outlines = std::any_of(tables.begin(), tables.end(), [](const Table& table) {
        return table.tag == FT_MAKE_TAG('g', 'l', 'y', 'f');
    });
    // The first four bytes tell a reader the kind of outlines: TrueType ones when there is a glyf
    // table, else the mark of CFF fonts.
    qToBigEndian<quint32>(outlines ? 0x00010000 : FT_MAKE_TAG('O', 'T', 'T', 'O'), out);
    qToBigEndian<quint16>(quint16(tables.size()), out + 4);
    qint64 at = 12 + 16 * qint64(tables.size());
    for (size_t table = 0; table < tables.size(); ++table) {
        FT_ULong length = tables[table].length;
        if (FT_Load_Sfnt_Table(face, tables[table].tag, 0, out + at, &length) != 0)
            bytes_.file->fail(QStringLiteral("is malformed: FreeType cannot unpack its tables"));
        uchar* record = out + 12 + 16 * table;
        qToBigEndian<quint32>(quint32(tables[table].tag), record);
        qToBigEndian<quint32>(quint32(at), record + 8);
        qToBigEndian<quint32>(quint32(length), record + 12);
        at += padded(qint64(length));
    }
    // The open face still reads the packed file here. bytes_.file keeps those bytes alive after
    // tables lets go of them, until openDrawing releases that face.
    bytes_.tables = std::move(font);
    bytes_.index = 0;
    bytes_.unpacked = true;
    if (!openDrawing(bytes_.tables, 0))
        bytes_.file->fail(QStringLiteral("is malformed: FreeType cannot open its unpacked tables"));
}

void FontFace::openShaping() {
    if (bytes_.unpacked) {
        // The tables as FreeType gives them; HarfBuzz holds the face until it lets it go.
        face_.reset(hb_ft_face_create_referenced(drawing_.get()));
    } else {
        // The same bytes, without a copy of HarfBuzz's own.
        blob_.reset(hb_blob_create(bytes_.tables.constData(), unsigned(bytes_.tables.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr));
        // The blob only borrows the bytes and has no release function, so bytes_ must keep them.
        face_.reset(hb_face_create(blob_.get(), bytes_.index));
    }
    font_.reset(hb_font_create(face_.get()));
}

// The order decides when a font has several forms: PNG bitmaps come before paint graphs, those
// before version 0 layers, and SVG last, so a font with layers and SVG is drawn from its layers.
// Undrawn is left for a COLR table with none of the four.
ColourForm FontFace::findForm() const {
    if (hb_ot_color_has_png(face_.get())) return ColourForm::PngBitmaps;
    if (ColrTable(drawing_.get()).hasPaints()) return ColourForm::PaintGraphs;
    if (hb_ot_color_has_layers(face_.get())) return ColourForm::LayeredOutlines;
    FT_ULong colourTable = 0;
    const bool hasColr = FT_Load_Sfnt_Table(drawing_.get(), FT_MAKE_TAG('C', 'O', 'L', 'R'), 0,
                                            nullptr, &colourTable) == 0 &&
                         colourTable > 0;
    if (hb_ot_color_has_svg(face_.get())) return ColourForm::SvgDocuments;
    if (hasColr) return ColourForm::Undrawn;
    bytes_.file->fail(
        QStringLiteral("has no colour glyphs (no PNG bitmaps, no COLR layers, no SVG)"));
}

}  // namespace zephrane::fonts
