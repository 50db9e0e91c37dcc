#pragma once

#include <QImage>

#include <optional>

namespace zephrane::fonts {

// Composites `source` onto `backdrop`, both ARGB32 premultiplied and of one size, in a COLR
// version 1 composite mode (its number in the font); false for a number that names no mode.
bool compositeLayers(QImage& backdrop, const QImage& source, unsigned mode);

}  // namespace zephrane::fonts
