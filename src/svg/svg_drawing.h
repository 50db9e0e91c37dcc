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

// Fails as drawSvg does for a document refused, not parsed or declaring a size over the limit,
// without drawing it: what a run that fails anyway still asks of each document, so that every
// problem is listed at once.
void checkSvg(QByteArrayView document, int size);

// The same, as PNG bytes with straight alpha.
QByteArray svgToPng(QByteArrayView document, int size);

// Draws the element `id` of an SVG document alone (a colour font's glyph, "glyph12"), its user
// units `scale` pixels each, over the box of what it paints rounded out to whole pixels: the
// document checked as drawSvg checks it, for a picture `size` pixels on its side (the em's). Its
// cost, as the check weighs it, is given with it. Fails with an Error saying why, as drawSvg
// does, and when the element is not there or its box is over the picture limit. From any thread.
struct SvgElementDrawing {
    RgbaPicture picture;  // empty when the element paints nothing
    double work = 0;      // pixels written, as scanSvg counts them
};
SvgElementDrawing drawSvgElement(QByteArrayView document, const QByteArray& id, double scale,
                                 int size);

}  // namespace zephrane::svg
