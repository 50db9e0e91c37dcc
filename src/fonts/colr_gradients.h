#pragma once

#include <QBrush>
#include <QColor>
#include <QPointF>
#include <QRect>
#include <QTransform>

#include <optional>
#include <variant>
#include <vector>

namespace zephrane::fonts {

// How a colour line goes on past its first and last stops.
enum class Extend { Pad, Repeat, Reflect };

struct ColourStop {
    double offset = 0;
    QColor colour;  // straight alpha
};

// A gradient's colours: stops in order of offset (at least one), and its extend mode.
struct ColourLine {
    std::vector<ColourStop> stops;
    Extend extend = Extend::Pad;
};

// The gradients of a COLR version 1 paint, in font units (y up), as the font gives them.
struct LinearGradient {
    QPointF p0, p1, p2;  // p0 to p1, turned to stand square to p0-p2
};
struct RadialGradient {
    QPointF c0;
    double r0 = 0;
    QPointF c1;
    double r1 = 0;
};
struct SweepGradient {
    QPointF centre;
    double startDegrees = 0;  // counter-clockwise from the x axis
    double endDegrees = 0;
};
using Gradient = std::variant<LinearGradient, RadialGradient, SweepGradient>;

// The brush that fills `area` (device pixels) with a gradient whose font units `toDevice`
// maps to the device; nothing when the gradient is degenerate and paints nothing.
std::optional<QBrush> gradientBrush(const Gradient& gradient, const ColourLine& line,
                                    const QTransform& toDevice, const QRect& area);

}  // namespace zephrane::fonts
