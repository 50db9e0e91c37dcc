/*
 * Encodes a drawn picture with libpng's simplified API in two passes, one to learn the size and
 * one to write.
 */
#include "fonts/rgba_png.h"

#include "core/error.h"

#include <png.h>

namespace zephrane::fonts {

QByteArray rgbaPng(const RgbaPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    // 8-bit sRGB with alpha: libpng takes the colour as not premultiplied.
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The stride is counted in channels, four a pixel, with no padding between rows.
    const auto write = [&](void* into) {
        return png_image_write_to_memory(&image, into, &size, 0, picture.pixels.constData(),
                                         picture.width * 4, nullptr);
    };
    // Given no memory, libpng writes nothing and only sets size to the bytes needed.
    if (!write(nullptr)) throw Error(QStringLiteral("libpng: %1").arg(image.message));
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (!write(bytes.data())) throw Error(QStringLiteral("libpng: %1").arg(image.message));
    // The second pass sets size to the bytes it really wrote.
    bytes.resize(qsizetype(size));
    return bytes;
}

}  // namespace zephrane::fonts
