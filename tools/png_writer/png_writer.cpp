/*
 * Encodes an in-memory picture through libpng into a byte array. encodePng checks the sample
 * count, owns every resource and hands the libpng calls to encodeInto. Output and error callbacks
 * share one WriteContext: bytes collect in it, and a failure leaves its message there before
 * jumping back into encodeInto, which returns false so that encodePng can clean up and throw.
 */
#include "png_writer.h"

#include <png.h>

#include <stdexcept>

namespace zephrane {
namespace {

struct WriteContext {
    QByteArray out;
    char message[256] = {};
};

void appendBytes(png_structp png, png_bytep data, size_t count) {
    static_cast<WriteContext*>(png_get_io_ptr(png))
        ->out.append(reinterpret_cast<const char*>(data), qsizetype(count));
}

// Given a null flush callback, libpng may fall back to its own, which treats the io pointer as a
// FILE.
void flushNothing(png_structp) {}

// Must not return to libpng. The text is copied first, cut to 255 characters if longer, because
// the jump abandons the frames that led here.
[[noreturn]] void failWith(png_structp png, png_const_charp message) {
    auto* context = static_cast<WriteContext*>(png_get_error_ptr(png));
    std::snprintf(context->message, sizeof context->message, "%s", message);
    png_longjmp(png, 1);
}

int colourTypeOf(PngDraft::Type type) {
    switch (type) {
        case PngDraft::Type::Palette:
            return PNG_COLOR_TYPE_PALETTE;
        case PngDraft::Type::Grey:
            return PNG_COLOR_TYPE_GRAY;
        case PngDraft::Type::GreyAlpha:
            return PNG_COLOR_TYPE_GRAY_ALPHA;
        case PngDraft::Type::Rgb:
            return PNG_COLOR_TYPE_RGB;
        case PngDraft::Type::Rgba:
            return PNG_COLOR_TYPE_RGB_ALPHA;
    }
    return PNG_COLOR_TYPE_RGB_ALPHA;
}

// The vectors belong to the caller because a longjmp skips destructors of objects created after
// setjmp; keep such locals out of this function.
bool encodeInto(png_structp png, png_infop info, const PngDraft& draft,
                std::vector<png_bytep>& rows, std::vector<png_color>& palette) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, png_uint_32(draft.width), png_uint_32(draft.height), 8,
                 colourTypeOf(draft.type),
                 draft.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (draft.type == PngDraft::Type::Palette) {
        for (const auto& entry : draft.palette)
            palette.push_back({entry[0], entry[1], entry[2]});
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        if (!draft.transparency.empty()) {
            png_set_tRNS(png, info, draft.transparency.data(), int(draft.transparency.size()),
                         nullptr);
        }
    } else if (!draft.transparency.empty()) {
        png_color_16 key{};
        // Joins two bytes, high byte first: {1, 2} gives 258. A grey key needs two bytes and an
        // RGB key six.
        const auto sample = [&](size_t index) {
            return png_uint_16(draft.transparency[index * 2] << 8 |
                               draft.transparency[index * 2 + 1]);
        };
        if (draft.type == PngDraft::Type::Grey) {
            key.gray = sample(0);
        } else {
            key.red = sample(0);
            key.green = sample(1);
            key.blue = sample(2);
        }
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    // For an RGB picture 3 pixels wide a row takes 9 bytes, so row 2 starts at byte 18.
    const size_t rowBytes = size_t(draft.width) * size_t(samplesPerPixel(draft.type));
    auto* base = const_cast<png_bytep>(draft.samples.data());
    for (int y = 0; y < draft.height; ++y)
        rows.push_back(base + size_t(y) * rowBytes);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

int samplesPerPixel(PngDraft::Type type) {
    switch (type) {
        case PngDraft::Type::Palette:
        case PngDraft::Type::Grey:
            return 1;
        case PngDraft::Type::GreyAlpha:
            return 2;
        case PngDraft::Type::Rgb:
            return 3;
        case PngDraft::Type::Rgba:
            return 4;
    }
    // Reached only by a value outside the enum; it has to agree with the RGBA fallback in
    // colourTypeOf.
    return 4;
}

QByteArray encodePng(const PngDraft& draft) {
    // The row pointers reach into samples without further checks, so the size must match exactly:
    // 2 by 2 RGBA needs 16 bytes.
    if (draft.samples.size() !=
        size_t(draft.width) * size_t(draft.height) * size_t(samplesPerPixel(draft.type)))
        throw std::invalid_argument("the samples do not match the picture's size");
    WriteContext context;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, failWith, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &context, appendBytes, flushNothing);
    std::vector<png_bytep> rows;
    std::vector<png_color> palette;
    const bool encoded = encodeInto(png, info, draft, rows, palette);
    // Runs on success and failure alike, and before the throw, which would otherwise leak both
    // structs.
    png_destroy_write_struct(&png, &info);
    if (!encoded) throw std::runtime_error(context.message);
    return context.out;
}

}  // namespace zephrane
