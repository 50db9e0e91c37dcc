#pragma once

#include "png_writer.h"

#include <QByteArray>

namespace zephrane::testing {

// Small pictures for tests, each in one kind of PNG. Pixel (x, y) of the RGB kinds is
// (x * 16, y * 16, 128) unless said otherwise.
QByteArray rgbPng(int width = 4, int height = 3);
QByteArray rgbaPng(int width = 4, int height = 3);
QByteArray greyPng(int width = 4, int height = 3);
QByteArray greyAlphaPng(int width = 4, int height = 3);

// A palette picture: entry 0 is the background colour `background`, with alpha 0 in the
// transparency table; entry 1 red, entry 2 the background colour again (opaque), entry 3 green.
// Pixels: the border is entry 0, the pixel at (2, 2) entry 2, the rest entry 1, and (1, 1) is
// entry 3.
struct PalettePicture {
    QByteArray png;
    std::array<quint8, 3> background = {{250, 250, 250}};
};
PalettePicture palettePng(int width = 6, int height = 5);

// A PNG's chunks, to build damaged files from a good one.
struct PngChunk {
    QByteArray type;
    QByteArray data;
};
std::vector<PngChunk> pngChunks(const QByteArray& png);
QByteArray assemblePng(const std::vector<PngChunk>& chunks, bool fixCrc = true);

}  // namespace zephrane::testing
