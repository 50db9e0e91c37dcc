#pragma once

#include "pictures/picture.h"

#include <QByteArrayView>

namespace zephrane {

// The message for bytes that do not begin with the PNG signature.
QString invalidPngHeaderMessage();

// Whether bytes begin with the PNG signature.
bool isPng(QByteArrayView bytes);

// Decodes PNG bytes with libpng: every colour type and depth to 8-bit RGBA, a palette's or colour
// key's transparency applied. Damaged data fails with libpng's own message; a picture above the
// limits is refused from its header.
Picture decodePng(QByteArrayView bytes);

// Reads PNG bytes as decodePng does and fails where it fails, but one row at a time into one
// row's memory, keeping no pixels.
void checkPng(QByteArrayView bytes);

}  // namespace zephrane
