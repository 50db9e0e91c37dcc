#pragma once

#include <QByteArrayView>

namespace zephrane::fonts {

// Whether a file's first bytes are those of a font file (TrueType, OpenType, a collection of
// them, or a compressed web font), so that a font chosen or dropped is told from a picture.
bool isFontStart(QByteArrayView start);

}  // namespace zephrane::fonts
