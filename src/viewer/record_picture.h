#pragma once

#include "platform/picture/picture.h"

#include <QByteArrayView>

namespace zephrane {

// A record's picture as the viewer shows it: the PNG decoded and the colour of its top-left
// pixel made its one transparent colour, every other pixel opaque. Pictures with an alpha
// channel of their own are refused, as are bytes that are not PNG.
Picture decodeRecordPicture(QByteArrayView pngBytes);

}  // namespace zephrane
