/*
 * Changes the alpha of decoded pixels in place, and judges a picture's size before memory is spent
 * on it.
 */
#include "pictures/picture.h"

#include <cstring>

namespace zephrane {

void makeColourTransparent(Picture& picture, int x, int y) {
    uchar key[3];
    // The colour is copied out before data() is called, as data() may detach the bytes and move
    // them.
    std::memcpy(key, picture.pixel(x, y), 3);
    auto* pixel = reinterpret_cast<uchar*>(picture.rgba.data());
    for (const uchar* end = pixel + picture.rgba.size(); pixel != end; pixel += 4)
        pixel[3] = std::memcmp(pixel, key, 3) == 0 ? 0 : 0xFF;
}

bool isWithinPictureLimits(qint64 width, qint64 height) {
    // The sides are tested first, so the product cannot overflow; 4096 by 4096 needs 67108864
    // bytes, just the bound, and passes.
    return width > 0 && height > 0 && width <= maxPictureSide && height <= maxPictureSide &&
           width * height * 4 <= maxDecodedPictureBytes;
}

QString pictureTooLargeMessage(qint64 width, qint64 height) {
    return QStringLiteral("The picture is too large: %1 \u00D7 %2 pixels").arg(width).arg(height);
}

}  // namespace zephrane
