#include "fonts/svg_glyph.h"

#include "core/error.h"
#include "svg/svg_drawing.h"
#include "svg/svg_scan.h"

#include <hb-ot.h>
#include <zlib.h>

#include <memory>

namespace zephrane::fonts {
namespace {

// A unit of a font's work is about a pixel drawn, 4 ns; a pixel that the SVG check counts as
// written is about 0.45 ns: nine to a unit. Each pixel of the finished picture is turned into
// straight alpha, compressed, and decoded again by the import's picture check: three units.
constexpr double writtenPixelsPerUnit = 9;
constexpr qint64 finishUnitsPerPixel = 3;

// A gzip-compressed document unpacked by zlib, refused past the largest SVG file drawn.
QByteArray unpacked(QByteArrayView packed) {
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        throw Error(QStringLiteral("its compressed SVG document cannot be unpacked"));
    const std::unique_ptr<z_stream, int (*)(z_stream*)> ended(&stream, inflateEnd);
    QByteArray document(svg::maxSvgFileBytes + 1, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(document.data());
    stream.avail_out = uInt(document.size());
    const int result = inflate(&stream, Z_FINISH);
    if (result != Z_STREAM_END) {
        throw Error(result == Z_BUF_ERROR && stream.avail_out == 0
                        ? QStringLiteral("its SVG document unpacks to more than %1 bytes")
                              .arg(counted(svg::maxSvgFileBytes))
                        : QStringLiteral("its compressed SVG document is malformed"));
    }
    document.truncate(qsizetype(stream.total_out));
    return document;
}

}  // namespace

bool hasSvgGlyph(hb_face_t* face, unsigned glyph) {
    hb_blob_t* svg = hb_ot_color_glyph_reference_svg(face, glyph);
    const bool has = hb_blob_get_length(svg) > 0;
    hb_blob_destroy(svg);
    return has;
}

std::optional<RgbaPicture> drawSvgGlyph(hb_face_t* face, unsigned glyph, int size, FontWork& work) {
    const std::unique_ptr<hb_blob_t, void (*)(hb_blob_t*)> blob(
        hb_ot_color_glyph_reference_svg(face, glyph), hb_blob_destroy);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob.get(), &length);
    if (length == 0) return std::nullopt;
    QByteArrayView document(data, qsizetype(length));
    QByteArray inflated;
    if (document.startsWith("\x1f\x8b")) document = inflated = unpacked(document);
    const double scale = double(size) / qMax(1u, hb_face_get_upem(face));
    const svg::SvgElementDrawing drawn = svg::drawSvgElement(
        document, QByteArrayLiteral("glyph") + QByteArray::number(glyph), scale, size);
    const RgbaPicture& picture = drawn.picture;
    work.take(qint64(std::min(drawn.work / writtenPixelsPerUnit, 1e15)) +
              finishUnitsPerPixel * picture.width * picture.height);
    if (picture.width == 0) return std::nullopt;
    return picture;
}

}  // namespace zephrane::fonts
