#pragma once

#include "pictures/picture.h"

#include <QByteArrayView>

namespace zephrane {

enum class PngColourType { Grey, Rgb, Palette, GreyAlpha, RgbAlpha };

struct PngImage {
    Picture picture;  // transparency table applied, 16-bit samples cut to 8
    PngColourType colourType = PngColourType::Rgb;
    int bitDepth = 8;
    bool hasTransparencyTable = false;
};

// Limits that keep a hostile file from taking the machine's memory.
inline constexpr int maxPngSide = 16384;
inline constexpr qint64 maxPngPixels = 64 * 1024 * 1024;
inline constexpr qsizetype maxPngChunkBytes = 16 * 1024 * 1024;

// The message for a picture above the pixel limit, in any format.
QString pictureTooLargeMessage(qint64 width, qint64 height);

// The message for bytes that do not begin with the PNG signature.
QString invalidPngHeaderMessage();

// Decodes PNG bytes with libpng. Damaged data fails with libpng's own message.
PngImage decodePng(QByteArrayView bytes);

}  // namespace zephrane
