// Any bytes through the PNG decoder and the viewer's transparency step: a message or a picture,
// never a crash, a hang or an unbounded allocation. The quick check that the batch tool trusts
// must never call good what the decoder refuses.

#include "core/error.h"
#include "pictures/png_check.h"
#include "pictures/png_decoder.h"
#include "pictures/record_picture.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool surelyDecodes = zephrane::pngSurelyDecodes(bytes);
    try {
        const zephrane::PngImage image = zephrane::decodePng(bytes);
        if (image.picture.rgba.size() != qsizetype(image.picture.width) * image.picture.height * 4)
            __builtin_trap();
        zephrane::decodeRecordPicture(bytes);
    } catch (const zephrane::Error&) {
        if (surelyDecodes) __builtin_trap();
    }
    return 0;
}
