// Any bytes through the PNG decoder and the viewer's transparency step: a message or a picture,
// never a crash, a hang or an unbounded allocation. The row-by-row check that check and
// generation trust must fail exactly where the decoder fails, with the same message.

#include "core/error.h"
#include "pictures/png_decoder.h"
#include "pictures/record_picture.h"

#include <cstdint>

namespace {

QString failureOf(void (*action)(QByteArrayView), QByteArrayView bytes) {
    try {
        action(bytes);
    } catch (const zephrane::Error& failure) {
        return failure.message();
    }
    return QString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString decoded = failureOf(
        [](QByteArrayView png) {
            const zephrane::Picture picture = zephrane::decodePng(png);
            if (picture.rgba.size() != qsizetype(picture.width) * picture.height * 4)
                __builtin_trap();
            zephrane::decodeRecordPicture(png);
        },
        bytes);
    if (failureOf(zephrane::checkPng, bytes) != decoded) __builtin_trap();
    return 0;
}
