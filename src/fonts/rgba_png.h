#pragma once

#include "fonts/layered_glyph.h"

#include <QByteArray>

namespace zephrane::fonts {

// A drawn picture as PNG bytes, 8 bits a channel with straight alpha, by libpng.
QByteArray rgbaPng(const RgbaPicture& picture);

}  // namespace zephrane::fonts
