#pragma once

#include <QByteArrayView>
#include <QString>

namespace zephrane {

// A record's picture as the window names it, from its header alone: its kind and pixel size
// ("PNG 72 × 72"), the two on lines of their own in a box as narrow as a picture's; the empty text
// for no bytes, and "not a picture" for bytes no reader knows.
enum class PictureLines { One, Two };
QString describePicture(QByteArrayView bytes, PictureLines lines = PictureLines::One);

}  // namespace zephrane
