#include "pictures/png_bands.h"

#include "core/error.h"
#include "core/parallel_work.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace zephrane {
namespace {

// Rows a band: enough that a band's deflate starts without a dictionary at little cost, few
// enough that every core has bands of a sheet.
constexpr int bandRows = 32;

void appendNumber(QByteArray& bytes, quint32 number) {
    const char big[4] = {char(number >> 24), char(number >> 16), char(number >> 8), char(number)};
    bytes.append(big, 4);
}

void appendChunk(QByteArray& png, const char* type, QByteArrayView data) {
    appendNumber(png, quint32(data.size()));
    const qsizetype start = png.size();
    png.append(type, 4);
    png.append(data);
    const auto* checked = reinterpret_cast<const Bytef*>(png.constData() + start);
    appendNumber(png, quint32(crc32(0, checked, uInt(png.size() - start))));
}

struct Band {
    QByteArray deflated;
    uLong adler = 0;
    uLong length = 0;  // of the rows as filtered, before deflating
};

// A band of rows, each after its filter byte (none), deflated as a part of one stream: a raw
// deflate that ends on a byte boundary, and ends the stream only when it is the last.
Band deflateBand(const uchar* rows, int width, int count, bool last) {
    const qsizetype stride = qsizetype(width) * 4;
    QByteArray filtered(qsizetype(count) * (stride + 1), Qt::Uninitialized);
    for (int row = 0; row < count; ++row) {
        char* at = filtered.data() + row * (stride + 1);
        at[0] = 0;
        std::memcpy(at + 1, rows + row * stride, size_t(stride));
    }
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Error(QStringLiteral("zlib cannot start a deflate"));
    Band band;
    band.length = uLong(filtered.size());
    band.adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(filtered.data()),
                         uInt(filtered.size()));
    band.deflated.resize(qsizetype(deflateBound(&stream, uLong(filtered.size()))) + 16);
    stream.next_in = reinterpret_cast<Bytef*>(filtered.data());
    stream.avail_in = uInt(filtered.size());
    stream.next_out = reinterpret_cast<Bytef*>(band.deflated.data());
    stream.avail_out = uInt(band.deflated.size());
    const int done = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool whole = last ? done == Z_STREAM_END : done == Z_OK && stream.avail_in == 0;
    band.deflated.resize(qsizetype(stream.total_out));
    band.deflated.squeeze();  // room for the worst case, as large as the rows, given back
    deflateEnd(&stream);
    if (!whole) throw Error(QStringLiteral("zlib cannot deflate a picture's rows"));
    return band;
}

}  // namespace

QByteArray encodeRgbaPngInBands(int width, int height, QByteArrayView rgba) {
    const qsizetype bands = (height + bandRows - 1) / bandRows;
    std::vector<Band> deflated(static_cast<size_t>(bands));
    const auto* pixels = reinterpret_cast<const uchar*>(rgba.data());
    parallelFor(bands, [&](qsizetype band) {
        const int first = int(band) * bandRows;
        deflated[size_t(band)] = deflateBand(pixels + qsizetype(first) * width * 4, width,
                                             qMin(bandRows, height - first), band == bands - 1);
    });
    // One IDAT holds the zlib stream: its header (deflate, a 32 KB window, the fastest level),
    // the bands in order, each let go once in, and the Adler-32 of all the rows.
    qsizetype streamBytes = 2 + 4;
    for (const Band& band : deflated)
        streamBytes += band.deflated.size();
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png.reserve(8 + 25 + 12 + streamBytes + 12);
    QByteArray header;
    appendNumber(header, quint32(width));
    appendNumber(header, quint32(height));
    header.append("\x08\x06\x00\x00\x00", 5);  // 8 bits a channel, RGBA, the one method of each
    appendChunk(png, "IHDR", header);
    appendNumber(png, quint32(streamBytes));
    const qsizetype idat = png.size();
    png.append("IDAT\x78\x01", 6);
    uLong adler = adler32(0, nullptr, 0);
    for (Band& band : deflated) {
        png.append(band.deflated);
        band.deflated = QByteArray();
        adler = adler32_combine(adler, band.adler, z_off_t(band.length));
    }
    appendNumber(png, quint32(adler));
    const auto* checked = reinterpret_cast<const Bytef*>(png.constData() + idat);
    appendNumber(png, quint32(crc32(0, checked, uInt(png.size() - idat))));
    appendChunk(png, "IEND", {});
    return png;
}

}  // namespace zephrane
