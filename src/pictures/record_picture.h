#pragma once

#include "pictures/picture.h"

#include <QByteArrayView>

namespace zephrane {

// A record's picture as the viewer shows it. A picture with transparency of its own (an alpha
// channel, or a transparency table) keeps it, as the row preview shows it; any other picture gets
// the colour of its top-left pixel as its one transparent colour, every other pixel opaque.
Picture decodeRecordPicture(QByteArrayView bytes);

}  // namespace zephrane
