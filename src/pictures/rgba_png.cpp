#include "pictures/rgba_png.h"

#include "core/error.h"

#include <png.h>

namespace zephrane {

QByteArray rgbaPng(const RgbaPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    // 8-bit sRGB with alpha: libpng takes the colour as not premultiplied.
    image.format = PNG_FORMAT_RGBA;
    // Thousands of small pictures: libpng's fast settings write them several times faster
    // than its default filters and compression, for files a little larger.
    image.flags = PNG_IMAGE_FLAG_FAST;
    // Written once, into room for the largest PNG that the picture can make.
    const auto stride = png_int_32(picture.width * 4);
    QByteArray bytes(qsizetype(PNG_IMAGE_PNG_SIZE_MAX(image)), Qt::Uninitialized);
    png_alloc_size_t size = png_alloc_size_t(bytes.size());
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.pixels.constData(),
                                   stride, nullptr))
        throw Error(QStringLiteral("libpng: %1").arg(QString::fromUtf8(image.message)));
    bytes.resize(qsizetype(size));
    return bytes;
}

}  // namespace zephrane
