#include "pictures/png_decoder.h"

#include "core/error.h"
#include "core/job_control.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace zephrane {
namespace {

constexpr size_t signatureSize = 8;
// No chunk of a picture within the limits needs more; larger ones are refused unread.
constexpr png_alloc_size_t maxChunkBytes = 16 * 1024 * 1024;

// Everything libpng's callbacks and the jump back need; it lives in the caller's frame, so no
// object with a destructor is skipped by libpng's long jump.
struct ReadContext {
    const uchar* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    char message[512] = {};
    png_uint_32 width = 0;  // set when the picture is refused for its size
    png_uint_32 height = 0;
};

void readBytes(png_structp png, png_bytep out, size_t count) {
    auto* context = static_cast<ReadContext*>(png_get_io_ptr(png));
    if (count > context->size - context->position) png_error(png, "Read Error: file truncated");
    std::memcpy(out, context->data + context->position, count);
    context->position += count;
}

[[noreturn]] void failWith(png_structp png, png_const_charp message) {
    auto* context = static_cast<ReadContext*>(png_get_error_ptr(png));
    std::snprintf(context->message, sizeof context->message, "%s", message);
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Frees libpng's structures on every way out of the decoder, thrown exceptions included.
class ReadStruct {
  public:
    explicit ReadStruct(ReadContext& context)
        : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, failWith, ignoreWarning)),
          info_(png_ ? png_create_info_struct(png_) : nullptr) {
        if (!info_) {
            png_destroy_read_struct(&png_, nullptr, nullptr);
            throw std::bad_alloc();
        }
    }
    ~ReadStruct() { png_destroy_read_struct(&png_, &info_, nullptr); }
    ReadStruct(const ReadStruct&) = delete;
    ReadStruct& operator=(const ReadStruct&) = delete;
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

  private:
    png_structp png_;
    png_infop info_;
};

// A job decoding a large picture stops within a few rows when asked to; checked outside
// libpng's calls, so that no exception passes through its frames.
void stopEveryFewRows(png_uint_32 row) {
    if (row % 64 == 0) JobControl::current().stopIfRequested();
}

// What is kept of the rows: the whole picture, or only the row just read.
enum class Keep { Picture, Nothing };

// The libpng part. Returns false with the context's message set when libpng gave up, or with
// its size set when the picture is too large. The pixels and the row table belong to the caller,
// so that nothing leaks on the jump.
bool readInto(png_structp png, png_infop info, ReadContext& context, Keep keep, Picture& picture,
              std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;

    // The size is held to our limits below, with our message; libpng's own bound would refuse
    // a large picture with its message instead.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_chunk_malloc_max(png, maxChunkBytes);
    png_set_chunk_cache_max(png, 1000);
    // Only the chunks that make the picture are read; every other one (text, colour profiles,
    // suggested palettes, unknown ones) is skipped unread, so that none can take memory.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    static constexpr png_byte ignoredChunks[] =
        "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0"
        "sRGB\0tEXt\0tIME\0zTXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, ignoredChunks,
                                int(sizeof ignoredChunks / 5));
    png_set_read_fn(png, &context, readBytes);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!isWithinPictureLimits(width, height)) {
        context.width = width;
        context.height = height;
        return false;
    }
    const int colourType = png_get_color_type(png, info);
    const bool hasTransparencyTable = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    picture.hasOwnTransparency = (colourType & PNG_COLOR_MASK_ALPHA) || hasTransparencyTable;

    // A check keeps no pixels, so it reads the rows as they are stored: the conversion to RGBA
    // fails on nothing that the rows' reading lets through, and was a fifth of a check's time.
    if (keep == Keep::Picture) {
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        if (!picture.hasOwnTransparency) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (keep == Keep::Picture && rowBytes != size_t(width) * 4)
        png_error(png, "Unexpected row layout after conversion");

    picture.width = int(width);
    picture.height = int(height);
    if (keep == Keep::Nothing) {
        // Every pass writes its pixels into the same row, which only has to exist.
        picture.rgba.resize(qsizetype(rowBytes));
        auto* row = reinterpret_cast<png_bytep>(picture.rgba.data());
        for (int pass = 0; pass < passes; ++pass) {
            for (png_uint_32 y = 0; y < height; ++y) {
                stopEveryFewRows(y);
                png_read_row(png, row, nullptr);
            }
        }
        return true;
    }
    picture.rgba.resize(qsizetype(width) * height * 4);
    rows.resize(height);
    auto* base = reinterpret_cast<png_bytep>(picture.rgba.data());
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = base + size_t(y) * width * 4;
    // Row by row, as png_read_image would, so that a large picture's job can be stopped.
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            stopEveryFewRows(y);
            png_read_row(png, rows[y], nullptr);
        }
    }
    return true;
}

Picture readPng(QByteArrayView bytes, Keep keep) {
    if (!isPng(bytes)) throw Error(invalidPngHeaderMessage());
    ReadContext context;
    context.data = reinterpret_cast<const uchar*>(bytes.data());
    context.size = size_t(bytes.size());
    ReadStruct read(context);
    Picture picture;
    std::vector<png_bytep> rows;
    if (!readInto(read.png(), read.info(), context, keep, picture, rows)) {
        if (context.message[0] == 0)
            throw Error(pictureTooLargeMessage(context.width, context.height));
        throw Error(QString::fromUtf8(context.message));
    }
    return picture;
}

}  // namespace

QString invalidPngHeaderMessage() {
    return QStringLiteral(
        "The file being read is not a valid \"Portable Network Graphics\" image because it "
        "contains an invalid header. This file may be corrupted, try obtaining it again");
}

bool isPng(QByteArrayView bytes) {
    return size_t(bytes.size()) >= signatureSize &&
           png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, signatureSize) == 0;
}

Picture decodePng(QByteArrayView bytes) {
    return readPng(bytes, Keep::Picture);
}

void checkPng(QByteArrayView bytes) {
    readPng(bytes, Keep::Nothing);
}

}  // namespace zephrane
