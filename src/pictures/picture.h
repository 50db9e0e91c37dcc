#pragma once

#include <QByteArray>

namespace zephrane {

// A decoded picture: rows of 8-bit red, green, blue and alpha (not premultiplied), top row first.
struct Picture {
    int width = 0;
    int height = 0;
    QByteArray rgba;

    bool isEmpty() const { return width == 0 || height == 0; }
    const uchar* pixel(int x, int y) const {
        return reinterpret_cast<const uchar*>(rgba.constData()) + (qsizetype(y) * width + x) * 4;
    }
};

// Makes the colour (red, green, blue) of the pixel at (x, y) the picture's one transparent
// colour: every pixel of that colour becomes fully transparent, every other pixel fully opaque.
void makeColourTransparent(Picture& picture, int x, int y);

}  // namespace zephrane
