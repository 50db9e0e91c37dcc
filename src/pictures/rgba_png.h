#pragma once

#include <QByteArray>

namespace zephrane {

// A drawn picture: rows of red, green, blue and alpha bytes, alpha straight.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    QByteArray pixels;  // width * 4 bytes a row, top row first
};

// A drawn picture as PNG bytes, 8 bits a channel with straight alpha, by libpng.
QByteArray rgbaPng(const RgbaPicture& picture);

}  // namespace zephrane
