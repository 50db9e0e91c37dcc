#pragma once

#include <QByteArray>
#include <QString>

namespace zephrane {

// A decoded picture: rows of 8-bit red, green, blue and alpha (not premultiplied), top row first.
struct Picture {
    int width = 0;
    int height = 0;
    QByteArray rgba;
    // Whether the file gave the picture transparency of its own: an alpha channel, or a palette
    // or colour key marked transparent.
    bool hasOwnTransparency = false;

    bool isEmpty() const { return width == 0 || height == 0; }
    const uchar* pixel(int x, int y) const {
        return reinterpret_cast<const uchar*>(rgba.constData()) + (qsizetype(y) * width + x) * 4;
    }
};

// Makes the colour (red, green, blue) of the pixel at (x, y) the picture's one transparent
// colour: every pixel of that colour becomes fully transparent, every other pixel fully opaque.
void makeColourTransparent(Picture& picture, int x, int y);

// Pictures larger than this are refused from their header, before any pixel is decoded: no real
// emoji comes near, and the bound keeps a small hostile file from taking the machine's memory.
inline constexpr int maxPictureSide = 4096;
inline constexpr qint64 maxDecodedPictureBytes = qint64(maxPictureSide) * maxPictureSide * 4;
// Picture files are refused above this size, before they are read where they can be.
inline constexpr qint64 maxPictureFileBytes = 64 * 1024 * 1024;

// Whether a picture of that size is decoded at all.
bool isWithinPictureLimits(qint64 width, qint64 height);

// "The picture is too large: W × H pixels".
QString pictureTooLargeMessage(qint64 width, qint64 height);

}  // namespace zephrane
