#pragma once

#include <QByteArray>

#include <array>
#include <vector>

namespace zephrane {

// A picture to encode as PNG, 8 bits a sample. `samples` holds the rows top first, tightly
// packed: one palette index, one grey level, or the red, green, blue (and alpha) of each pixel.
struct PngDraft {
    enum class Type { Palette, Grey, GreyAlpha, Rgb, Rgba };

    int width = 0;
    int height = 0;
    Type type = Type::Rgba;
    std::vector<std::array<quint8, 3>> palette;
    std::vector<quint8> transparency;  // tRNS: palette alphas, or a grey or RGB key (16-bit each)
    std::vector<quint8> samples;
    bool interlaced = false;
};

int samplesPerPixel(PngDraft::Type type);

// Encodes with libpng; fails with a message when libpng refuses the draft.
QByteArray encodePng(const PngDraft& draft);

}  // namespace zephrane
