#pragma once

#include "pictures/picture.h"

#include <QByteArray>
#include <QByteArrayView>

namespace zephrane {

// A drawn picture: rows of red, green, blue and alpha bytes, alpha straight.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    QByteArray pixels;  // width * 4 bytes a row, top row first
};

// 8-bit RGBA pixels with straight alpha (`width` * 4 bytes a row, top row first) as PNG bytes,
// by libpng.
QByteArray encodeRgbaPng(int width, int height, QByteArrayView rgba);
inline QByteArray encodeRgbaPng(const RgbaPicture& picture) {
    return encodeRgbaPng(picture.width, picture.height, picture.pixels);
}

// A picture as the smaller of its RGBA PNG and, when it has at most 256 distinct colours and a
// transparent one among them, its palette PNG with a transparency table. Either decodes to
// exactly the picture's pixels, with transparency of its own.
QByteArray encodeSmallestPng(const Picture& picture);

}  // namespace zephrane
