#pragma once

#include "pictures/png_encoder.h"

#include <QByteArray>
#include <QByteArrayView>

namespace zephrane::svg {

// Draws an SVG document `size` pixels on its longer side, keeping its aspect ratio and its
// transparency, by librsvg: each call has a library handle of its own, so that calls may run on
// any threads at once. Fails with an Error saying why when the document is refused (see
// scanSvg), does not parse, declares a size over the picture limit, or does not draw. The
// document draws from itself alone: no file or URL it names is ever opened.
RgbaPicture drawSvg(QByteArrayView document, int size);

// The same, as PNG bytes with straight alpha.
QByteArray svgToPng(QByteArrayView document, int size);

}  // namespace zephrane::svg
