#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace zephrane {

// Pictures of this many pixels or more are written by encodeRgbaPngInBands.
inline constexpr qint64 bandedPngPixels = qint64(1) << 20;

// 8-bit RGBA pixels with straight alpha as a PNG whose rows are deflated in bands of rows on the
// pool's threads and joined into the one zlib stream a PNG holds. libpng deflates a picture as
// one stream on one thread, which for a sheet of 4096 × 4096 pixels was most of the sheet's time;
// zlib itself has no way to share one stream between threads. The bands are cut by a count of
// rows alone, so the bytes are the same whatever the number of cores.
QByteArray encodeRgbaPngInBands(int width, int height, QByteArrayView rgba);

}  // namespace zephrane
