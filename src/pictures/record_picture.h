#pragma once

#include "pictures/picture.h"

#include <QByteArrayView>

namespace zephrane {

// A record's picture as the viewer shows it. A picture with an alpha channel of its own (RGBA,
// grey with alpha) keeps its own transparency, as the row preview shows it; any other picture
// gets the colour of its top-left pixel as its one transparent colour, every other pixel opaque.
// Bytes that are not PNG are refused.
Picture decodeRecordPicture(QByteArrayView pngBytes);

}  // namespace zephrane
