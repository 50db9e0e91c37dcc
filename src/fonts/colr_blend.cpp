/*
 * Composites one image onto another in place, choosing the route by the mode number. Modes found
 * in the table go to QPainter; the next four go to blendHsl, which blends pixel by pixel on
 * unpremultiplied colours and writes premultiplied ones back. Where a blend sets both saturation
 * and luminosity, saturation comes first, because changing it shifts the luminosity.
 */
#include "fonts/colr_blend.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace zephrane::fonts {
namespace {

// COLR's modes 0 to 23, in the font's order, are Qt's own.
constexpr std::array<QPainter::CompositionMode, 24> qtModes = {
    QPainter::CompositionMode_Clear,
    QPainter::CompositionMode_Source,
    QPainter::CompositionMode_Destination,
    QPainter::CompositionMode_SourceOver,
    QPainter::CompositionMode_DestinationOver,
    QPainter::CompositionMode_SourceIn,
    QPainter::CompositionMode_DestinationIn,
    QPainter::CompositionMode_SourceOut,
    QPainter::CompositionMode_DestinationOut,
    QPainter::CompositionMode_SourceAtop,
    QPainter::CompositionMode_DestinationAtop,
    QPainter::CompositionMode_Xor,
    QPainter::CompositionMode_Plus,
    QPainter::CompositionMode_Screen,
    QPainter::CompositionMode_Overlay,
    QPainter::CompositionMode_Darken,
    QPainter::CompositionMode_Lighten,
    QPainter::CompositionMode_ColorDodge,
    QPainter::CompositionMode_ColorBurn,
    QPainter::CompositionMode_HardLight,
    QPainter::CompositionMode_SoftLight,
    QPainter::CompositionMode_Difference,
    QPainter::CompositionMode_Exclusion,
    QPainter::CompositionMode_Multiply,
};

// Modes 24 to 27 (hue, saturation, color, luminosity) are the non-separable blend modes, which
// Qt does not have: written here on the premultiplied pixels, as the W3C compositing model
// defines them, with the backdrop's and the source's colours taken out of their alpha first.
enum class Hsl { Hue, Saturation, Colour, Luminosity };

using Rgb = std::array<double, 3>;

// The weights add up to 1, so adding one amount to all three channels raises the result by that
// same amount; withLuminosity relies on this.
double luminosity(const Rgb& c) {
    return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
}

double saturation(const Rgb& c) {
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}

// Pulls the channels towards their luminosity until they fit 0 to 1, which keeps the luminosity
// itself when it lies in that range. With l 0.6 and a highest channel of 1.2, that channel becomes
// 0.6 + 0.6 * 0.4 / 0.6 = 1.
Rgb clipped(Rgb c) {
    const double l = luminosity(c);
    const double low = std::min({c[0], c[1], c[2]});
    const double high = std::max({c[0], c[1], c[2]});
    for (double& channel : c) {
        if (low < 0) channel = l + (channel - l) * l / (l - low);
        if (high > 1) channel = l + (channel - l) * (1 - l) / (high - l);
    }
    return c;
}

Rgb withLuminosity(Rgb c, double l) {
    const double shift = l - luminosity(c);
    for (double& channel : c)
        channel += shift;
    return clipped(c);
}

// Maps the lowest channel to 0, the highest to s and the middle one in proportion: {0.2, 0.5, 0.8}
// with s 0.3 gives {0, 0.15, 0.3}. A grey has no range to stretch and becomes black.
Rgb withSaturation(Rgb c, double s) {
    // minmax_element gives the first lowest and the last highest, so the two differ even for equal
    // channels and the loop below finds a middle one.
    const auto [low, high] = std::minmax_element(c.begin(), c.end());
    double* mid = c.begin();
    while (mid == low || mid == high)
        ++mid;
    const double range = *high - *low;
    if (range > 0) {
        *mid = (*mid - *low) * s / range;
        *high = s;
    } else {
        *mid = *high = 0;
    }
    *low = 0;
    return c;
}

Rgb blended(const Rgb& backdrop, const Rgb& source, Hsl mode) {
    switch (mode) {
        case Hsl::Hue:
            return withLuminosity(withSaturation(source, saturation(backdrop)),
                                  luminosity(backdrop));
        case Hsl::Saturation:
            return withLuminosity(withSaturation(backdrop, saturation(source)),
                                  luminosity(backdrop));
        case Hsl::Colour:
            return withLuminosity(source, luminosity(backdrop));
        case Hsl::Luminosity:
            break;
    }
    return withLuminosity(backdrop, luminosity(source));
}

void blendHsl(QImage& backdrop, const QImage& source, Hsl mode) {
    for (int y = 0; y < backdrop.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(backdrop.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < backdrop.width(); ++x) {
            const double sa = qAlpha(in[x]) / 255.0;
            const double ba = qAlpha(out[x]) / 255.0;
            // Skipping here leaves the backdrop pixel as it is and keeps sa from being a zero
            // divisor below.
            if (sa == 0) continue;
            const Rgb s{qRed(in[x]) / 255.0, qGreen(in[x]) / 255.0, qBlue(in[x]) / 255.0};
            const Rgb b{qRed(out[x]) / 255.0, qGreen(out[x]) / 255.0, qBlue(out[x]) / 255.0};
            Rgb mixed{};
            if (ba > 0) {
                mixed = blended({b[0] / ba, b[1] / ba, b[2] / ba},
                                {s[0] / sa, s[1] / sa, s[2] / sa}, mode);
            }
            // Premultiplied: source over the backdrop, with the blend where both are.
            const auto channel = [&](int i) {
                // Over a clear backdrop (ba 0) this comes to s[i], so mixed may stay 0 there.
                const double value = s[i] * (1 - ba) + b[i] * (1 - sa) + sa * ba * mixed[i];
                return int(std::lround(std::clamp(value, 0.0, 1.0) * 255));
            };
            const int alpha = int(std::lround((sa + ba - sa * ba) * 255));
            // A premultiplied channel may not exceed its alpha, which rounding each one separately
            // could otherwise let happen.
            out[x] = qRgba(std::min(channel(0), alpha), std::min(channel(1), alpha),
                           std::min(channel(2), alpha), alpha);
        }
    }
}

}  // namespace

bool compositeLayers(QImage& backdrop, const QImage& source, unsigned mode) {
    if (mode < qtModes.size()) {
        QPainter painter(&backdrop);
        painter.setCompositionMode(qtModes[mode]);
        painter.drawImage(0, 0, source);
        return true;
    }
    if (mode >= qtModes.size() + 4) return false;
    // The cast needs Hsl's order to match the mode numbers: 26 - 24 gives 2, Colour.
    blendHsl(backdrop, source, Hsl(mode - qtModes.size()));
    return true;
}

}  // namespace zephrane::fonts
