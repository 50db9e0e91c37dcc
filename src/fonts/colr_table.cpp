/*
 * Copies a face's COLR version 1 table and hands out its paint graph one paint at a time. The
 * constructor checks the base glyph, layer and clip lists as wholes, so that later lookups read
 * list records without checking them again. A caller goes from a glyph to its root paint, then on
 * by places in the table; a child is located but not read until asked for. The raw readers such as
 * u16 check nothing, so holds must pass first. What does not fit comes back as nullopt, not as an
 * Error.
 */
#include "fonts/colr_table.h"

#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <limits>
#include <numbers>

namespace zephrane::fonts {
namespace {

// The table's layout: a version 1 header holds the offsets of the base glyph list, the layer
// list and the clip list at these places.
constexpr quint32 headerSize = 34;
constexpr quint32 baseGlyphListAt = 14;
constexpr quint32 layerListAt = 18;
constexpr quint32 clipListAt = 22;
constexpr quint32 baseGlyphRecordSize = 6;  // glyph, paint's offset
constexpr quint32 clipRecordSize = 7;       // first glyph, last glyph, box's offset

// Qt applies the leftmost matrix first: the centre moves to the origin, the local transform acts,
// and the centre moves back. A doubling around x = 10 takes 12 to 2, 4, then 14, and leaves 10 in
// place.
QTransform around(const QTransform& local, double x, double y) {
    return QTransform::fromTranslate(-x, -y) * local * QTransform::fromTranslate(x, y);
}

// Angles are in half turns, counter-clockwise with y up.
QTransform rotation(double halfTurns) {
    const double angle = halfTurns * std::numbers::pi;
    return {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0};
}

// A positive x angle leans the y axis to the left, a positive y angle lifts the x axis.
QTransform skew(double xHalfTurns, double yHalfTurns) {
    return {
        1, std::tan(yHalfTurns * std::numbers::pi), -std::tan(xHalfTurns * std::numbers::pi), 1, 0,
        0};
}

}  // namespace

// The table is asked for twice, first without a buffer to learn its length. When it is missing,
// too short or not version 1, the counts stay 0 and the lookups find nothing.
ColrTable::ColrTable(FT_Face face) {
    const FT_ULong tag = FT_MAKE_TAG('C', 'O', 'L', 'R');
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length < headerSize ||
        length > FT_ULong(std::numeric_limits<int>::max()))
        return;
    table_.resize(qsizetype(length));
    if (FT_Load_Sfnt_Table(face, tag, 0, reinterpret_cast<FT_Byte*>(table_.data()), &length) != 0 ||
        u16(0) != 1) {
        table_.clear();
        return;
    }
    // A list that does not lie within the table counts as none.
    const quint32 baseGlyphs = u32(baseGlyphListAt);
    // The list must hold its own count before that is read. The records' size is worked out in 64
    // bits: in the layer list below, a count of 0x40000000 times 4 would wrap to 0 in 32 bits and
    // pass for an empty list.
    if (baseGlyphs != 0 && holds(baseGlyphs, 4) &&
        holds(quint64(baseGlyphs) + 4, quint64(u32(baseGlyphs)) * baseGlyphRecordSize)) {
        baseGlyphList_ = baseGlyphs;
        baseGlyphCount_ = u32(baseGlyphs);
    }
    const quint32 layers = u32(layerListAt);
    if (layers != 0 && holds(layers, 4) && holds(quint64(layers) + 4, quint64(u32(layers)) * 4)) {
        layerList_ = layers;
        layerCount_ = u32(layers);
    }
    const quint32 clips = u32(clipListAt);
    if (clips != 0 && holds(clips, 5) && byte(clips) == 1 &&
        holds(quint64(clips) + 5, quint64(u32(clips + 1)) * clipRecordSize)) {
        clipList_ = clips;
        clipCount_ = u32(clips + 1);
    }
}

bool ColrTable::holds(quint64 at, quint64 size) const {
    // Subtracting after the first comparison keeps place plus size from wrapping. In a table of
    // 100 bytes, 4 bytes at 96 are held and 4 at 97 are not, as only 3 remain.
    return at <= quint64(table_.size()) && size <= quint64(table_.size()) - at;
}

unsigned ColrTable::byte(quint32 at) const {
    return uchar(table_[at]);
}

unsigned ColrTable::u16(quint32 at) const {
    return byte(at) << 8 | byte(at + 1);
}

int ColrTable::s16(quint32 at) const {
    return qint16(u16(at));
}

quint32 ColrTable::u24(quint32 at) const {
    return quint32(byte(at)) << 16 | u16(at + 1);
}

quint32 ColrTable::u32(quint32 at) const {
    return quint32(u16(at)) << 16 | u16(at + 2);
}

// Halves the range from low up to, but not including, high, which works only while the records are
// sorted by glyph number. A missing list has a count of 0, so the loop does not start.
std::optional<quint32> ColrTable::rootPaint(unsigned glyph) const {
    quint32 low = 0;
    quint32 high = baseGlyphCount_;
    while (low < high) {
        const quint32 middle = low + (high - low) / 2;
        const quint32 record = baseGlyphList_ + 4 + middle * baseGlyphRecordSize;
        const unsigned found = u16(record);
        if (found < glyph) {
            low = middle + 1;
        } else if (found > glyph) {
            high = middle;
        } else {
            // The offset counts from the start of the list, not from the record. Only the paint's
            // first byte is checked here; paint() checks the rest once the format tells its size.
            const quint64 at = quint64(baseGlyphList_) + u32(record + 2);
            if (u32(record + 2) == 0 || !holds(at, 1)) return std::nullopt;
            return quint32(at);
        }
    }
    return std::nullopt;
}

// Each record covers a run of glyphs, both ends included, so the last glyph decides a step to the
// right and the first a step to the left. A record of 5 to 9 matches glyph 9, while glyph 10 goes
// on to later ones.
std::optional<QRectF> ColrTable::clipBox(unsigned glyph) const {
    quint32 low = 0;
    quint32 high = clipCount_;
    while (low < high) {
        const quint32 middle = low + (high - low) / 2;
        const quint32 record = clipList_ + 5 + middle * clipRecordSize;
        if (u16(record + 2) < glyph) {
            low = middle + 1;
        } else if (u16(record) > glyph) {
            high = middle;
        } else {
            const quint64 box = quint64(clipList_) + u24(record + 4);
            // A box is a format byte and four signed 16-bit numbers, 9 bytes; what format 2 adds
            // after them is not read.
            if (!holds(box, 9) || (byte(quint32(box)) != 1 && byte(quint32(box)) != 2))
                return std::nullopt;
            const auto at = quint32(box);
            return QRectF(QPointF(s16(at + 1), s16(at + 3)), QPointF(s16(at + 5), s16(at + 7)));
        }
    }
    return std::nullopt;
}

std::optional<quint32> ColrTable::layer(quint32 index) const {
    // This also covers a font without a layer list, and keeps the read of the offset within the
    // entries that the constructor checked.
    if (index >= layerCount_) return std::nullopt;
    const quint64 at = quint64(layerList_) + u32(layerList_ + 4 + index * 4);
    if (!holds(at, 1)) return std::nullopt;
    return quint32(at);
}

std::optional<quint32> ColrTable::childAt(quint32 paint, quint32 offsetAt) const {
    // Offsets count from the start of the paint, not from the field. They are unsigned and 0 is
    // refused, so a child lies after its parent and child links alone cannot form a loop; layers
    // and ColrGlyph paints can lead back.
    const quint32 offset = u24(offsetAt);
    if (offset == 0 || !holds(quint64(paint) + offset, 1)) return std::nullopt;
    return paint + offset;
}

std::optional<ColrPaint> ColrTable::paint(quint32 at) const {
    if (!holds(at, 1)) return std::nullopt;
    const unsigned format = byte(at);
    ColrPaint paint;
    switch (format) {
        case 1:
            if (!holds(at, 6)) return std::nullopt;
            paint.kind = ColrPaint::Kind::Layers;
            paint.layerCount = byte(at + 1);
            paint.firstLayer = u32(at + 2);
            // The sum is taken in 64 bits: a first layer of 0xFFFFFFFF with one layer would wrap
            // to 0 in 32 and pass.
            if (quint64(paint.firstLayer) + paint.layerCount > layerCount_) return std::nullopt;
            return paint;
        case 2:
        case 3:
            if (!holds(at, 5)) return std::nullopt;
            paint.kind = ColrPaint::Kind::Solid;
            paint.colour = {u16(at + 1), f2dot14(at + 3)};
            return paint;
        case 10: {
            if (!holds(at, 6)) return std::nullopt;
            const std::optional<quint32> child = childAt(at, at + 1);
            if (!child) return std::nullopt;
            paint.kind = ColrPaint::Kind::Glyph;
            paint.child = *child;
            paint.glyph = u16(at + 4);
            return paint;
        }
        case 11:
            if (!holds(at, 3)) return std::nullopt;
            paint.kind = ColrPaint::Kind::ColrGlyph;
            paint.glyph = u16(at + 1);
            return paint;
        case 32: {
            if (!holds(at, 8)) return std::nullopt;
            const std::optional<quint32> source = childAt(at, at + 1);
            const std::optional<quint32> backdrop = childAt(at, at + 5);
            if (!source || !backdrop) return std::nullopt;
            paint.kind = ColrPaint::Kind::Composite;
            paint.child = *source;
            paint.mode = byte(at + 4);
            paint.backdrop = *backdrop;
            return paint;
        }
        default:
            break;
    }
    if (format >= 4 && format <= 9) return gradientAt(at, format);
    if (format >= 12 && format <= 31) return transformAt(at, format);
    return std::nullopt;
}

// Expects a format from 4 to 9. Halving it gives one number for a plain gradient and its variable
// twin: 2 for linear, 3 for radial, 4 for sweep.
std::optional<ColrPaint> ColrTable::gradientAt(quint32 at, unsigned format) const {
    // Each gradient begins with its colour line's offset; a variable one's stops are longer.
    if (!holds(at, format / 2 == 4 ? 12 : 16)) return std::nullopt;
    const std::optional<quint32> line = childAt(at, at + 1);
    if (!line || !holds(*line, 3)) return std::nullopt;
    ColrPaint paint;
    paint.kind = ColrPaint::Kind::Gradual;
    paint.extend = byte(*line) == 1   ? Extend::Repeat
                   : byte(*line) == 2 ? Extend::Reflect
                                      : Extend::Pad;
    paint.stopCount = u16(*line + 1);
    paint.variableStops = format % 2 == 1;
    paint.stops = *line + 3;
    // The stops are checked here all at once, so stop() needs to check only its index.
    if (!holds(paint.stops, quint64(paint.stopCount) * (paint.variableStops ? 10 : 6)))
        return std::nullopt;
    const auto pointAt = [this](quint32 place) { return QPointF(s16(place), s16(place + 2)); };
    switch (format / 2) {
        case 2:
            paint.gradient = LinearGradient{pointAt(at + 4), pointAt(at + 8), pointAt(at + 12)};
            break;
        case 3:
            paint.gradient = RadialGradient{pointAt(at + 4), double(u16(at + 8)), pointAt(at + 10),
                                            double(u16(at + 14))};
            break;
        // Stored angles of -1, 0 and 1 come out as 0, 180 and 360 degrees.
        default:
            // The angles are stored less a half turn, so that a whole turn fits.
            paint.gradient = SweepGradient{pointAt(at + 4), (f2dot14(at + 8) + 1) * 180,
                                           (f2dot14(at + 10) + 1) * 180};
            break;
    }
    return paint;
}

std::optional<ColrPaint> ColrTable::transformAt(quint32 at, unsigned format) const {
    // The bytes of formats 12, 14, ... 30, the variable ones' deltas left out.
    constexpr unsigned sizes[] = {7, 8, 8, 12, 6, 10, 6, 10, 8, 12};
    if (!holds(at, sizes[(format - 12) / 2])) return std::nullopt;
    const std::optional<quint32> child = childAt(at, at + 1);
    if (!child) return std::nullopt;
    ColrPaint paint;
    paint.kind = ColrPaint::Kind::Transform;
    paint.child = *child;
    // The signed cast comes before the division, so 0xFFFF8000 gives -0.5 and 0x00018000 gives
    // 1.5.
    const auto fixed = [this](quint32 place) { return qint32(u32(place)) / 65536.0; };
    // Formats come in pairs, the second of each variable.
    switch (format & ~1u) {
        // The matrix lies apart from the paint, behind an offset of its own, and so has its own
        // check: six numbers of 4 bytes, stored in the order QTransform takes them.
        case 12: {
            const std::optional<quint32> affine = childAt(at, at + 4);
            if (!affine || !holds(*affine, 24)) return std::nullopt;
            const quint32 m = *affine;
            paint.transform = QTransform(fixed(m), fixed(m + 4), fixed(m + 8), fixed(m + 12),
                                         fixed(m + 16), fixed(m + 20));
            break;
        }
        case 14:
            paint.transform = QTransform::fromTranslate(s16(at + 4), s16(at + 6));
            break;
        case 16:
            paint.transform = QTransform::fromScale(f2dot14(at + 4), f2dot14(at + 6));
            break;
        case 18:
            paint.transform = around(QTransform::fromScale(f2dot14(at + 4), f2dot14(at + 6)),
                                     s16(at + 8), s16(at + 10));
            break;
        case 20:
            paint.transform = QTransform::fromScale(f2dot14(at + 4), f2dot14(at + 4));
            break;
        case 22:
            paint.transform = around(QTransform::fromScale(f2dot14(at + 4), f2dot14(at + 4)),
                                     s16(at + 6), s16(at + 8));
            break;
        case 24:
            paint.transform = rotation(f2dot14(at + 4));
            break;
        case 26:
            paint.transform = around(rotation(f2dot14(at + 4)), s16(at + 6), s16(at + 8));
            break;
        case 28:
            paint.transform = skew(f2dot14(at + 4), f2dot14(at + 6));
            break;
        // paint() passes on formats 12 to 31 only, so just 30 and 31 come here.
        default:
            paint.transform =
                around(skew(f2dot14(at + 4), f2dot14(at + 6)), s16(at + 8), s16(at + 10));
            break;
    }
    return paint;
}

std::optional<ColrStop> ColrTable::stop(const ColrPaint& gradient, unsigned index) const {
    if (index >= gradient.stopCount) return std::nullopt;
    // The gradient must come from this table's paint(), which checked its stops. Stop 2 starts 20
    // bytes in on a variable colour line and 12 on a plain one.
    const quint32 at = gradient.stops + index * (gradient.variableStops ? 10 : 6);
    return ColrStop{f2dot14(at), {u16(at + 2), f2dot14(at + 4)}};
}

}  // namespace zephrane::fonts
