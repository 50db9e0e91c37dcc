#pragma once

#include <QByteArrayView>
#include <QString>

namespace zephrane {

// A record's picture as the window names it, from its header alone: its kind and pixel size
// ("PNG 72 × 72"); the empty text for no bytes, and "not a picture" for bytes no reader knows.
QString describePicture(QByteArrayView bytes);

}  // namespace zephrane
