#pragma once

#include "pictures/picture.h"

#include <QByteArray>
#include <QByteArrayView>

namespace zephrane {

// 8-bit RGBA pixels with straight alpha (`width` * 4 bytes a row, top row first) as PNG bytes,
// by libpng.
QByteArray encodeRgbaPng(int width, int height, QByteArrayView rgba);

// A picture as the smaller of its RGBA PNG and, when it has at most 256 distinct colours and a
// transparent one among them, its palette PNG with a transparency table. Either decodes to
// exactly the picture's pixels, with transparency of its own.
QByteArray encodeSmallestPng(const Picture& picture);

}  // namespace zephrane
