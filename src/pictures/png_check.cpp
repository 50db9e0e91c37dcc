/*
 * Walks the chunks of a PNG from the signature to the first chunk after the image data, checking
 * each one's length, name and CRC and gathering the image data on the way. The header has to come
 * first, because the palette, the transparency table and the row sizes are judged by it. The
 * gathered data is then inflated in one call into a buffer of exactly the computed size, and the
 * filter byte of each row is checked. Any doubt ends in false, which leaves the picture to the
 * full decoder.
 */
#include "pictures/png_check.h"

#include "pictures/png_decoder.h"

#include <QByteArray>
#include <QtEndian>

#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <memory>

namespace zephrane {
namespace {

constexpr QByteArrayView signature("\x89PNG\r\n\x1a\n", 8);

struct Header {
    quint32 width = 0;
    quint32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    bool interlaced = false;

    // Types 0 and 3 store one sample for each pixel, 2 stores three and 4 stores two. The default
    // serves type 6, the only other type that validDepth lets through.
    int channels() const {
        switch (colourType) {
            case 0:
            case 3:
                return 1;
            case 2:
                return 3;
            case 4:
                return 2;
            default:
                return 4;
        }
    }
    // The bytes of one row of `pixels` pixels, without its filter byte.
    qint64 rowBytes(qint64 pixels) const { return (pixels * channels() * bitDepth + 7) / 8; }
};

bool validDepth(int colourType, int depth) {
    switch (colourType) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

// Fills the header even when it returns false, so its fields count only after true. The sides are
// bounded before they are multiplied.
bool readHeader(QByteArrayView data, Header& header) {
    if (data.size() != 13) return false;
    header.width = qFromBigEndian<quint32>(data.data());
    header.height = qFromBigEndian<quint32>(data.data() + 4);
    header.bitDepth = quint8(data[8]);
    header.colourType = quint8(data[9]);
    header.interlaced = data[12] == 1;
    return header.width > 0 && header.height > 0 && header.width <= quint32(maxPngSide) &&
           header.height <= quint32(maxPngSide) &&
           qint64(header.width) * header.height <= maxPngPixels &&
           validDepth(header.colourType, header.bitDepth) && data[10] == 0 && data[11] == 0 &&
           (data[12] == 0 || data[12] == 1);
}

// The rows of each interlace pass: start and step in x and y, as Adam7 lays them out.
struct Pass {
    int x0, dx, y0, dy;
};
constexpr Pass adam7[] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                          {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};

// Walks the filter byte of every row of the inflated image data.
bool rowsAreWhole(const Header& header, QByteArrayView data) {
    qint64 at = 0;
    auto rows = [&](qint64 width, qint64 height) {
        // An interlace pass without pixels has no rows in the data, not even filter bytes.
        if (width == 0 || height == 0) return true;
        const qint64 stride = 1 + header.rowBytes(width);
        for (qint64 row = 0; row < height; ++row, at += stride) {
            // Filter types run from 0 to 4. The length is tested first, so that the filter byte is
            // not read past the end.
            if (at + stride > data.size() || quint8(data[at]) > 4) return false;
        }
        return true;
    };
    if (!header.interlaced) {
        if (!rows(header.width, header.height)) return false;
    } else {
        for (const Pass& pass : adam7) {
            // Counts the columns x0, x0 + dx and so on that lie inside the picture. With a width
            // of 5 the second pass gets (5 - 4 + 7) / 8 = 1 column, with a width of 4 none.
            const qint64 width = (qint64(header.width) - pass.x0 + pass.dx - 1) / pass.dx;
            const qint64 height = (qint64(header.height) - pass.y0 + pass.dy - 1) / pass.dy;
            if (!rows(qMax<qint64>(0, width), qMax<qint64>(0, height))) return false;
        }
    }
    return at == data.size();
}

// Must count rows just as rowsAreWhole walks them. A 3 by 3 picture with 8-bit red, green, blue
// and alpha takes 3 * (1 + 12) = 39 bytes plain; interlaced, its 9 pixels fall into 6 rows, which
// makes 36 + 6 = 42.
qint64 imageDataSize(const Header& header) {
    if (!header.interlaced) return qint64(header.height) * (1 + header.rowBytes(header.width));
    qint64 size = 0;
    for (const Pass& pass : adam7) {
        const qint64 width =
            qMax<qint64>(0, (qint64(header.width) - pass.x0 + pass.dx - 1) / pass.dx);
        const qint64 height =
            qMax<qint64>(0, (qint64(header.height) - pass.y0 + pass.dy - 1) / pass.dy);
        if (width > 0 && height > 0) size += height * (1 + header.rowBytes(width));
    }
    return size;
}

struct Decompressor {
    libdeflate_decompressor* state = libdeflate_alloc_decompressor();
    ~Decompressor() { libdeflate_free_decompressor(state); }
};

bool inflatesToRows(const Header& header, QByteArrayView compressed) {
    // One decompressor for each thread saves an allocation for every picture, and a libdeflate
    // decompressor must not be used by two threads at once.
    thread_local Decompressor decompressor;
    if (!decompressor.state) return false;
    const qint64 expected = imageDataSize(header);
    if (expected > maxPngChunkBytes) return false;  // large pictures are left to the decoder
    QByteArray rows(qsizetype(expected), Qt::Uninitialized);
    size_t produced = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress(decompressor.state, compressed.data(), size_t(compressed.size()),
                                   rows.data(), size_t(rows.size()), &produced);
    // As the produced size is asked for, libdeflate also reports success for output shorter than
    // the buffer, so the size is compared here. Longer output fails by itself for lack of space.
    return result == LIBDEFLATE_SUCCESS && qint64(produced) == expected &&
           rowsAreWhole(header, rows);
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool pngSurelyDecodes(QByteArrayView bytes) {
    if (!bytes.startsWith(signature)) return false;
    Header header;
    bool seenHeader = false, seenPalette = false, seenTransparency = false;
    int paletteEntries = 0;
    QByteArray imageData;
    bool inImageData = false;
    for (qsizetype at = signature.size();;) {
        // A chunk takes at least 12 bytes: length, name and CRC, 4 each. The data's length is then
        // compared with what remains after those, so a large length cannot overflow a sum.
        if (bytes.size() - at < 12) return false;
        const quint32 length = qFromBigEndian<quint32>(bytes.data() + at);
        if (length > quint32(maxPngChunkBytes) || bytes.size() - at - 12 < qsizetype(length))
            return false;
        const QByteArrayView name = bytes.sliced(at + 4, 4);
        const QByteArrayView data = bytes.sliced(at + 8, length);
        for (char c : name) {
            if (!isLetter(c)) return false;
        }
        const quint32 crc = qFromBigEndian<quint32>(bytes.data() + at + 8 + length);
        // The CRC covers the name and the data but not the length field; the two lie side by side,
        // so one call takes both.
        if (::crc32(::crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(name.data()),
                    uInt(4 + length)) != crc)
            return false;
        at += 12 + qsizetype(length);

        const bool isImageData = name == "IDAT";
        // This is the only way out of the loop that leads to inflating. Data that ends right after
        // the last IDAT therefore gives false, and the chunk that follows must itself be whole
        // with a right CRC.
        if (inImageData && !isImageData) break;  // the decoder reads no further
        if (!seenHeader) {
            if (name != "IHDR" || !readHeader(data, header)) return false;
            seenHeader = true;
        } else if (isImageData) {
            if (header.colourType == 3 && !seenPalette) return false;
            inImageData = true;
            // The image data is one zlib stream cut across chunks at arbitrary places, so the
            // pieces are joined before inflating.
            imageData.append(data);
        } else if (name == "PLTE") {
            if (seenPalette || seenTransparency || length == 0 || length % 3 != 0 ||
                (header.colourType != 3 && header.colourType != 2 && header.colourType != 6))
                return false;
            paletteEntries = int(length / 3);
            // A palette may not hold more colours than an index can reach: at a depth of 2 that is
            // 4 entries, or 12 bytes.
            if (paletteEntries > (header.colourType == 3 ? 1 << header.bitDepth : 256))
                return false;
            seenPalette = true;
        } else if (name == "tRNS") {
            // One grey sample takes 2 bytes and a red, green and blue triple takes 6. Types 4 and
            // 6 carry an alpha channel already, so 0 refuses the table. A palette picture has one
            // byte for each entry, and may have fewer than the palette has.
            const quint32 wanted = header.colourType == 0 ? 2 : header.colourType == 2 ? 6 : 0;
            if (seenTransparency || (header.colourType == 3 ? (!seenPalette || length == 0 ||
                                                               length > quint32(paletteEntries))
                                                            : (wanted == 0 || length != wanted)))
                return false;
            seenTransparency = true;
        } else if (!(name[0] & 0x20)) {
            return false;  // a critical chunk the decoder would not know, or IEND before data
        }
    }
    return inflatesToRows(header, imageData);
}

}  // namespace zephrane
