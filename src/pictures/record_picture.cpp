/*
 * Decodes a picture and, unless it is empty or has its own transparency, makes its top-left colour
 * transparent.
 */
#include "pictures/record_picture.h"

#include "pictures/picture_formats.h"

namespace zephrane {

Picture decodeRecordPicture(QByteArrayView bytes) {
    Picture picture = decodePictureBytes(bytes);
    if (!picture.hasOwnTransparency && !picture.isEmpty()) makeColourTransparent(picture, 0, 0);
    return picture;
}

}  // namespace zephrane
