#pragma once

#include <QByteArray>

namespace zephrane {

// An emoji picture as real sets ship them: a face drawn with soft edges and gradients, from 20
// to 128 pixels wide, RGBA mostly, some with a palette and transparency table; `index` chooses
// the size, the kind and the colours.
QByteArray drawnEmoji(int index);

}  // namespace zephrane
