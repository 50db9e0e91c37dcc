#include "pictures/record_picture.h"

#include "pictures/png_decoder.h"

namespace zephrane {

Picture decodeRecordPicture(QByteArrayView pngBytes) {
    PngImage png = decodePng(pngBytes);
    if (png.colourType == PngColourType::RgbAlpha || png.colourType == PngColourType::GreyAlpha)
        return std::move(png.picture);
    // Whatever transparency the file had gives way to the one colour: a palette entry or grey
    // level of that colour anywhere in the picture is left out, all else is drawn opaque.
    if (!png.picture.isEmpty()) makeColourTransparent(png.picture, 0, 0);
    return std::move(png.picture);
}

}  // namespace zephrane
