#include "viewer/record_picture.h"

#include "platform/error/error.h"
#include "platform/picture/png_decoder.h"

namespace zephrane {

Picture decodeRecordPicture(QByteArrayView pngBytes) {
    PngImage png = decodePng(pngBytes);
    if (png.colourType == PngColourType::RgbAlpha || png.colourType == PngColourType::GreyAlpha) {
        throw Error(QStringLiteral(
            "Setting bit transparency color is not allowed for png images containing alpha "
            "value for each pixel (COLOR_RGBALPHA and COLOR_GRAYSCALEALPHA)"));
    }
    // Whatever transparency the file had gives way to the one colour: a palette entry or grey
    // level of that colour anywhere in the picture is left out, all else is drawn opaque.
    if (!png.picture.isEmpty()) makeColourTransparent(png.picture, 0, 0);
    return std::move(png.picture);
}

}  // namespace zephrane
