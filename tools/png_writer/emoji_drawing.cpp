/*
 * Computes a round face from distance formulas and returns it as PNG bytes. One pass over the
 * pixels fills a PngDraft in row order, with palette indices or RGBA samples, and encodePng turns
 * that draft into the result.
 */
#include "emoji_drawing.h"

#include "png_writer.h"

#include <algorithm>
#include <cmath>

namespace zephrane {

QByteArray drawnEmoji(int index) {
    static constexpr int sizes[] = {72, 64, 128, 72, 96, 20, 72, 32, 64, 48};
    // The index must not be negative, or the remainder could fall outside the table.
    const int size = sizes[index % 10];
    const bool palette = index % 6 == 5;
    PngDraft draft;
    draft.width = draft.height = size;
    draft.type = palette ? PngDraft::Type::Palette : PngDraft::Type::Rgba;
    const int hue = index * 37 % 200;
    if (palette) {
        for (int entry = 0; entry < 64; ++entry)
            draft.palette.push_back(
                {quint8(200 + entry % 56), quint8(120 + entry * 2), quint8(hue / 2 + entry)});
        // Covers entry 0 only; PNG treats palette entries beyond the table as opaque.
        draft.transparency = {0};
    }
    const double centre = (size - 1) / 2.0;
    const double radius = size * 0.45;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double distance = std::hypot(x - centre, y - centre) / radius;
            // The absolute x offset lets one circle test serve both eyes.
            const bool eye = std::hypot(std::abs(x - centre) - radius * 0.35,
                                        y - centre + radius * 0.25) < radius * 0.12;
            const bool mouth = distance < 0.65 && distance > 0.5 && y > centre;
            const double shade = 1 - distance * 0.35;
            if (palette) {
                // Inside the disc shade lies between 0.65 and 1, so plain skin uses entries 41 to
                // 63.
                const int entry = distance > 1 ? 0 : eye || mouth ? 1 : 2 + int(shade * 61);
                draft.samples.push_back(quint8(std::clamp(entry, 0, 63)));
                continue;
            }
            // At size 72 alpha falls from 1 at distance 0.992 to 0 at 1.02, about one pixel.
            const double edge = std::clamp((1.02 - distance) * size / 2, 0.0, 1.0);
            const quint8 dark = eye || mouth ? 60 : 0;
            draft.samples.insert(
                draft.samples.end(),
                {quint8(250 * shade - dark), quint8((180 + hue / 4) * shade - dark),
                 quint8(hue * shade / 2), quint8(255 * edge)});
        }
    }
    return encodePng(draft);
}

}  // namespace zephrane
