/*
 * Builds small PNGs in memory for tests, and takes PNGs apart into chunks and puts them together
 * again. The drawing functions fill the samples of a PngDraft row by row and leave the encoding to
 * encodePng. Splitting keeps only the type and data of a chunk; assembling works out length and
 * checksum anew, so a test can alter the chunks in between.
 */
#include "png_fixtures.h"

#include <QtEndian>

#include <zlib.h>

namespace zephrane::testing {
namespace {

QByteArray colourPng(int width, int height, PngDraft::Type type) {
    PngDraft draft;
    draft.width = width;
    draft.height = height;
    draft.type = type;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The values wrap at 256, so the colours repeat every 16 pixels: x = 20 gives 320,
            // stored as 64.
            const quint8 red = quint8(x * 16), green = quint8(y * 16), blue = 128;
            switch (type) {
                case PngDraft::Type::Grey:
                    draft.samples.push_back(red);
                    break;
                case PngDraft::Type::GreyAlpha:
                    draft.samples.insert(draft.samples.end(), {red, 200});
                    break;
                case PngDraft::Type::Rgb:
                    draft.samples.insert(draft.samples.end(), {red, green, blue});
                    break;
                case PngDraft::Type::Rgba:
                    // Alpha runs 0, 60, 120, 180 over the default four columns, and wraps from x =
                    // 5 on (300 becomes 44).
                    draft.samples.insert(draft.samples.end(), {red, green, blue, quint8(x * 60)});
                    break;
                // Adds no samples: palettePng fills its own draft.
                case PngDraft::Type::Palette:
                    break;
            }
        }
    }
    return encodePng(draft);
}

}  // namespace

QByteArray rgbPng(int width, int height) {
    return colourPng(width, height, PngDraft::Type::Rgb);
}
QByteArray rgbaPng(int width, int height) {
    return colourPng(width, height, PngDraft::Type::Rgba);
}
QByteArray greyPng(int width, int height) {
    return colourPng(width, height, PngDraft::Type::Grey);
}
QByteArray greyAlphaPng(int width, int height) {
    return colourPng(width, height, PngDraft::Type::GreyAlpha);
}

PalettePicture palettePng(int width, int height) {
    PalettePicture picture;
    PngDraft draft;
    draft.width = width;
    draft.height = height;
    draft.type = PngDraft::Type::Palette;
    draft.palette = {picture.background, {{255, 0, 0}}, picture.background, {{0, 255, 0}}};
    draft.transparency = {0};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            quint8 entry = border ? 0 : 1;
            // These two come after the border test and override it, so in a picture only three
            // pixels wide or high (2, 2) is entry 2 although it lies on the border.
            if (x == 2 && y == 2) entry = 2;
            if (x == 1 && y == 1) entry = 3;
            draft.samples.push_back(entry);
        }
    }
    picture.png = encodePng(draft);
    return picture;
}

std::vector<PngChunk> pngChunks(const QByteArray& png) {
    std::vector<PngChunk> chunks;
    // The chunks start after the eight-byte signature, which is skipped unchecked.
    qsizetype at = 8;
    // A chunk takes 12 bytes besides its data: length, type and checksum, four each. A shorter
    // rest at the end is ignored.
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        chunks.push_back({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += 12 + qsizetype(length);
    }
    return chunks;
}

QByteArray assemblePng(const std::vector<PngChunk>& chunks, bool fixCrc) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    for (const PngChunk& chunk : chunks) {
        char length[4];
        qToBigEndian(quint32(chunk.data.size()), length);
        png.append(length, 4);
        // The checksum covers type and data but not the length.
        const QByteArray body = chunk.type + chunk.data;
        png.append(body);
        quint32 crc = quint32(
            ::crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
        // Flipping every bit gives a checksum sure to differ from the right one.
        if (!fixCrc) crc ^= 0xFFFFFFFF;
        char crcBytes[4];
        qToBigEndian(crc, crcBytes);
        png.append(crcBytes, 4);
    }
    return png;
}

}  // namespace zephrane::testing
