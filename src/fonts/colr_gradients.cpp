#include "fonts/colr_gradients.h"

#include <QImage>
#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace zephrane::fonts {
namespace {

// A colour line whose stops stand between 0 and 1, and where its 0 and 1 lay on the line as
// the font gave it: gradients take their geometry from the first and last stops.
struct SpreadLine {
    std::vector<ColourStop> stops;
    double first = 0;
    double last = 1;
};

std::optional<SpreadLine> spread(const ColourLine& line) {
    const double first = line.stops.front().offset;
    const double last = line.stops.back().offset;
    if (!(last - first > 1e-9)) return std::nullopt;
    SpreadLine spread{{}, first, last};
    for (const ColourStop& stop : line.stops)
        spread.stops.push_back({(stop.offset - first) / (last - first), stop.colour});
    return spread;
}

QPointF between(QPointF from, QPointF to, double t) {
    return from + (to - from) * t;
}

double dot(QPointF a, QPointF b) {
    return a.x() * b.x() + a.y() * b.y();
}

QGradient::Spread qtSpread(Extend extend) {
    switch (extend) {
        case Extend::Repeat:
            return QGradient::RepeatSpread;
        case Extend::Reflect:
            return QGradient::ReflectSpread;
        case Extend::Pad:
            break;
    }
    return QGradient::PadSpread;
}

QBrush qtBrush(QGradient& gradient, const SpreadLine& line, Extend extend,
               const QTransform& toDevice) {
    QGradientStops stops;
    for (const ColourStop& stop : line.stops) {
        // Qt keeps one colour at a position; a hard edge's two stops stand a hair apart.
        const double at =
            stops.isEmpty() ? stop.offset : qMin(1.0, qMax(stop.offset, stops.last().first + 1e-7));
        stops.append({at, stop.colour});
    }
    gradient.setStops(stops);
    gradient.setSpread(qtSpread(extend));
    QBrush brush(gradient);
    brush.setTransform(toDevice);
    return brush;
}

double extended(double t, Extend extend) {
    switch (extend) {
        case Extend::Repeat:
            return t - std::floor(t);
        case Extend::Reflect: {
            const double cycle = t - 2 * std::floor(t / 2);
            return cycle > 1 ? 2 - cycle : cycle;
        }
        case Extend::Pad:
            break;
    }
    return std::clamp(t, 0.0, 1.0);
}

// The colour line's premultiplied colours at evenly spaced points, interpolated between stops
// in straight colour as COLR's reference drawing does.
class ColourTable {
  public:
    explicit ColourTable(const SpreadLine& line) {
        size_t next = 0;
        for (size_t index = 0; index < entries_.size(); ++index) {
            const double t = double(index) / double(entries_.size() - 1);
            while (next < line.stops.size() && line.stops[next].offset < t)
                ++next;
            const ColourStop& after = line.stops[qMin(next, line.stops.size() - 1)];
            const ColourStop& before = line.stops[next == 0 ? 0 : next - 1];
            const double span = after.offset - before.offset;
            const double f = span > 0 ? (t - before.offset) / span : 1.0;
            const auto mix = [f](float a, float b) { return a + (b - a) * float(f); };
            const QColor colour =
                QColor::fromRgbF(mix(before.colour.redF(), after.colour.redF()),
                                 mix(before.colour.greenF(), after.colour.greenF()),
                                 mix(before.colour.blueF(), after.colour.blueF()),
                                 mix(before.colour.alphaF(), after.colour.alphaF()));
            entries_[index] = qPremultiply(colour.rgba());
        }
    }
    QRgb at(double t) const { return entries_[size_t(std::lround(t * (entries_.size() - 1)))]; }

  private:
    std::array<QRgb, 1024> entries_{};
};

// Fills `area` pixel by pixel: `position` gives the colour line's place (before its extend
// mode) of a point in font units, or nothing where the gradient does not reach.
template <typename Position>
std::optional<QBrush> pixelBrush(const SpreadLine& line, Extend extend, const QTransform& toDevice,
                                 const QRect& area, const Position& position) {
    bool invertible = false;
    const QTransform toFont = toDevice.inverted(&invertible);
    if (!invertible) return std::nullopt;
    const ColourTable table(line);
    QImage pixels(area.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < area.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const QPointF at = toFont.map(QPointF(area.left() + x + 0.5, area.top() + y + 0.5));
            const std::optional<double> t = position(at);
            row[x] = t && std::isfinite(*t) ? table.at(extended(*t, extend)) : 0;
        }
    }
    QBrush brush(pixels);
    brush.setTransform(QTransform::fromTranslate(area.left(), area.top()));
    return brush;
}

std::optional<QBrush> linearBrush(const LinearGradient& gradient, const SpreadLine& line,
                                  Extend extend, const QTransform& toDevice) {
    // The gradient runs along p0-p1 seen square to p0-p2: p1 is moved onto the normal of p0-p2.
    const QPointF turn = gradient.p2 - gradient.p0;
    const QPointF normal(-turn.y(), turn.x());
    QPointF p1 = gradient.p1;
    if (dot(normal, normal) > 0)
        p1 = gradient.p0 + normal * (dot(gradient.p1 - gradient.p0, normal) / dot(normal, normal));
    if (dot(p1 - gradient.p0, p1 - gradient.p0) == 0) return std::nullopt;
    QLinearGradient qt(between(gradient.p0, p1, line.first), between(gradient.p0, p1, line.last));
    return qtBrush(qt, line, extend, toDevice);
}

std::optional<QBrush> radialBrush(const RadialGradient& gradient, const SpreadLine& line,
                                  Extend extend, const QTransform& toDevice, const QRect& area) {
    const QPointF c0 = between(gradient.c0, gradient.c1, line.first);
    const QPointF c1 = between(gradient.c0, gradient.c1, line.last);
    const double r0 = gradient.r0 + (gradient.r1 - gradient.r0) * line.first;
    const double r1 = gradient.r0 + (gradient.r1 - gradient.r0) * line.last;
    const QPointF apart = c1 - c0;
    // Qt's radial gradient is a focal circle inside the outer one; there it is the same as the
    // two circles that COLR gives. Circles that do not stand one inside the other (a cone), or
    // an outer circle at 0, are drawn a pixel at a time below.
    if (r0 >= 0 && r0 < r1 && std::sqrt(dot(apart, apart)) + r0 < r1 - 1e-6) {
        QRadialGradient qt(c1, r1, c0, r0);
        return qtBrush(qt, line, extend, toDevice);
    }
    // The circle of place t has its centre at c0 + t (c1 - c0) and radius r0 + t (r1 - r0);
    // a point takes the largest t whose circle passes through it with a radius of 0 or more.
    const double dr = r1 - r0;
    const double a = dot(apart, apart) - dr * dr;
    return pixelBrush(line, extend, toDevice, area, [=](QPointF at) -> std::optional<double> {
        const QPointF from = at - c0;
        const double b = dot(from, apart) + r0 * dr;
        const double c = dot(from, from) - r0 * r0;
        if (std::abs(a) < 1e-9) {
            if (b == 0) return std::nullopt;
            const double t = c / (2 * b);
            if (r0 + t * dr < 0) return std::nullopt;
            return t;
        }
        const double discriminant = b * b - a * c;
        if (discriminant < 0) return std::nullopt;
        const double root = std::sqrt(discriminant);
        const double larger = std::max((b + root) / a, (b - root) / a);
        const double smaller = std::min((b + root) / a, (b - root) / a);
        if (r0 + larger * dr >= 0) return larger;
        if (r0 + smaller * dr >= 0) return smaller;
        return std::nullopt;
    });
}

// Qt's conical gradient has neither an angle range nor extend modes, so every sweep is drawn
// a pixel at a time.
std::optional<QBrush> sweepBrush(const SweepGradient& gradient, const SpreadLine& line,
                                 Extend extend, const QTransform& toDevice, const QRect& area) {
    const double span = gradient.endDegrees - gradient.startDegrees;
    const double start = gradient.startDegrees + span * line.first;
    const double end = gradient.startDegrees + span * line.last;
    if (std::abs(end - start) < 1e-9) return std::nullopt;
    const QPointF centre = gradient.centre;
    return pixelBrush(line, extend, toDevice, area, [=](QPointF at) -> std::optional<double> {
        double degrees =
            std::atan2(at.y() - centre.y(), at.x() - centre.x()) * 180 / std::numbers::pi;
        if (degrees < 0) degrees += 360;
        return (degrees - start) / (end - start);
    });
}

}  // namespace

std::optional<QBrush> gradientBrush(const Gradient& gradient, const ColourLine& line,
                                    const QTransform& toDevice, const QRect& area) {
    const std::optional<SpreadLine> spreadLine = spread(line);
    // A colour line of one place fills with its last colour.
    if (!spreadLine) return QBrush(line.stops.back().colour);
    if (const auto* linear = std::get_if<LinearGradient>(&gradient))
        return linearBrush(*linear, *spreadLine, line.extend, toDevice);
    if (const auto* radial = std::get_if<RadialGradient>(&gradient))
        return radialBrush(*radial, *spreadLine, line.extend, toDevice, area);
    return sweepBrush(std::get<SweepGradient>(gradient), *spreadLine, line.extend, toDevice, area);
}

}  // namespace zephrane::fonts
