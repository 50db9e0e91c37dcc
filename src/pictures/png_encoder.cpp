#include "pictures/png_encoder.h"

#include "core/error.h"
#include "pictures/png_bands.h"

#include <malloc.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace zephrane {
namespace {

// The most colours a palette holds.
constexpr size_t paletteSize = 256;

// Each picture's compression takes a quarter megabyte from zlib; glibc would give it back to the
// system after every picture, at a page-table flush each time (on every thread of the process),
// which was half of the time of drawing a font's glyphs and of scaling a set. A few megabytes
// are kept for reuse instead, once for the process.
void keepCompressionRoom() {
    static const bool kept = [] {
        constexpr int keptForReuse = 8 * 1024 * 1024;
        mallopt(M_MMAP_THRESHOLD, keptForReuse / 4);
        mallopt(M_TRIM_THRESHOLD, keptForReuse);
        return true;
    }();
    Q_UNUSED(kept);
}

// Writes the image once, into room for the largest PNG that it can make; `colormap` is the
// palette of an image of palette indexes.
QByteArray writePng(png_image& image, const void* samples, png_int_32 stride,
                    const void* colormap) {
    keepCompressionRoom();
    image.version = PNG_IMAGE_VERSION;
    // Thousands of small pictures: libpng's fast settings write them several times faster
    // than its default filters and compression, for files a little larger.
    image.flags = PNG_IMAGE_FLAG_FAST;
    QByteArray bytes(qsizetype(PNG_IMAGE_PNG_SIZE_MAX(image)), Qt::Uninitialized);
    png_alloc_size_t size = png_alloc_size_t(bytes.size());
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, samples, stride, colormap))
        throw Error(QStringLiteral("libpng: %1").arg(QString::fromUtf8(image.message)));
    bytes.resize(qsizetype(size));
    // The room is kept only while the picture is written: thousands of pictures wait to be
    // written at once, each a quarter of its room or less (an allocation shrunk in place).
    bytes.squeeze();
    return bytes;
}

quint32 pixelAt(const Picture& picture, qsizetype index) {
    const auto* pixel = reinterpret_cast<const uchar*>(picture.rgba.constData()) + index * 4;
    // Alpha first, so that the sorted palette holds its transparent entries first and the
    // transparency table, which ends at the last of them, is as short as it can be.
    return quint32(pixel[3]) << 24 | quint32(pixel[0]) << 16 | quint32(pixel[1]) << 8 | pixel[2];
}

// The picture's distinct colours in order, or nothing when it has more than a palette holds.
// Most pictures that a set is made of have thousands, so the count stops at the first colour
// too many.
std::optional<std::vector<quint32>> paletteOf(const Picture& picture) {
    // Open addressing over twice the palette's room: a colour is found or placed in a probe or
    // two.
    constexpr quint32 tableSize = paletteSize * 2;
    std::array<quint32, tableSize> table{};
    std::array<bool, tableSize> taken{};
    std::vector<quint32> colours;
    const qsizetype pixels = qsizetype(picture.width) * picture.height;
    for (qsizetype index = 0; index < pixels; ++index) {
        const quint32 colour = pixelAt(picture, index);
        quint32 slot = (colour * 2654435761u) >> 23;  // the top 9 bits: 0 to 511
        while (taken[slot] && table[slot] != colour)
            slot = (slot + 1) % tableSize;
        if (taken[slot]) continue;
        if (colours.size() == paletteSize) return std::nullopt;
        taken[slot] = true;
        table[slot] = colour;
        colours.push_back(colour);
    }
    std::sort(colours.begin(), colours.end());
    return colours;
}

QByteArray encodePalettePng(const Picture& picture, const std::vector<quint32>& colours) {
    std::vector<png_byte> colormap;
    colormap.reserve(colours.size() * 4);
    for (quint32 colour : colours)
        colormap.insert(colormap.end(), {png_byte(colour >> 16), png_byte(colour >> 8),
                                         png_byte(colour), png_byte(colour >> 24)});
    const qsizetype pixels = qsizetype(picture.width) * picture.height;
    std::vector<png_byte> indexes(static_cast<size_t>(pixels));
    for (qsizetype index = 0; index < pixels; ++index) {
        indexes[size_t(index)] =
            png_byte(std::lower_bound(colours.begin(), colours.end(), pixelAt(picture, index)) -
                     colours.begin());
    }
    png_image image{};
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGBA_COLORMAP;
    image.colormap_entries = png_uint_32(colours.size());
    return writePng(image, indexes.data(), png_int_32(picture.width), colormap.data());
}

}  // namespace

QByteArray encodeRgbaPng(int width, int height, QByteArrayView rgba) {
    if (qint64(width) * height >= bandedPngPixels) return encodeRgbaPngInBands(width, height, rgba);
    png_image image{};
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    // 8-bit sRGB with alpha: libpng takes the colour as not premultiplied.
    image.format = PNG_FORMAT_RGBA;
    return writePng(image, rgba.data(), png_int_32(width * 4), nullptr);
}

QByteArray encodeSmallestPng(const Picture& picture) {
    QByteArray rgba = encodeRgbaPng(picture.width, picture.height, picture.rgba);
    const std::optional<std::vector<quint32>> colours = paletteOf(picture);
    // A palette without a transparent entry is written without a transparency table, and the
    // picture would then be read as one without transparency of its own, as the RGBA PNG is
    // not.
    if (!colours || colours->front() >> 24 == 0xFF) return rgba;
    QByteArray palette = encodePalettePng(picture, *colours);
    return palette.size() < rgba.size() ? palette : rgba;
}

}  // namespace zephrane
