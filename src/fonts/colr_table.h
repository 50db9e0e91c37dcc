#pragma once

#include "fonts/colr_gradients.h"

#include <QByteArray>
#include <QRectF>
#include <QTransform>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <optional>

namespace zephrane::fonts {

// A colour of the palette (0xFFFF: the foreground colour) with an alpha from 0 to 1.
struct ColourIndex {
    unsigned paletteIndex = 0;
    double alpha = 1;
};

// One paint of a COLR version 1 graph, as read from the table. Paints are named by their place
// in the table; every transform format comes as its matrix in font units, and a variable paint
// as at the font's default instance (its deltas are left out).
struct ColrPaint {
    enum class Kind { Layers, Solid, Gradual, Glyph, ColrGlyph, Transform, Composite };
    Kind kind = Kind::Solid;
    quint32 child = 0;     // Glyph and Transform: the paint drawn; Composite: the source
    quint32 backdrop = 0;  // Composite
    unsigned mode = 0;     // Composite: its mode's number
    unsigned glyph = 0;    // Glyph: the outline clipped to; ColrGlyph: the glyph drawn
    quint32 firstLayer = 0;
    quint32 layerCount = 0;
    ColourIndex colour;  // Solid
    Gradient gradient;   // Gradual: the gradient, with its colour line's place and form:
    quint32 stops = 0;
    unsigned stopCount = 0;
    bool variableStops = false;
    Extend extend = Extend::Pad;
    QTransform transform;  // Transform: from the child's units to the paint's
};

struct ColrStop {
    double offset = 0;
    ColourIndex colour;
};

// The version 1 part of a face's COLR table, read here: Debian 12's FreeType has its COLR
// version 1 functions switched off (they find nothing), and no other library on it reads the
// paint graphs. Every read is bounded by the table; a paint or list that does not lie within it
// is not read.
class ColrTable {
  public:
    explicit ColrTable(FT_Face face);

    // Whether any glyph has a paint graph.
    bool hasPaints() const { return baseGlyphCount_ > 0; }
    // The glyph's root paint.
    std::optional<quint32> rootPaint(unsigned glyph) const;
    // The glyph's clip box in font units, y up.
    std::optional<QRectF> clipBox(unsigned glyph) const;
    std::optional<ColrPaint> paint(quint32 at) const;
    // The paint of a PaintColrLayers' layer.
    std::optional<quint32> layer(quint32 index) const;
    std::optional<ColrStop> stop(const ColrPaint& gradient, unsigned index) const;

  private:
    bool holds(quint64 at, quint64 size) const;
    unsigned byte(quint32 at) const;
    unsigned u16(quint32 at) const;
    int s16(quint32 at) const;
    quint32 u24(quint32 at) const;
    quint32 u32(quint32 at) const;
    double f2dot14(quint32 at) const { return s16(at) / 16384.0; }
    std::optional<quint32> childAt(quint32 paint, quint32 offsetAt) const;
    std::optional<ColrPaint> gradientAt(quint32 at, unsigned format) const;
    std::optional<ColrPaint> transformAt(quint32 at, unsigned format) const;

    QByteArray table_;
    quint32 baseGlyphList_ = 0;
    quint32 baseGlyphCount_ = 0;
    quint32 layerList_ = 0;
    quint32 layerCount_ = 0;
    quint32 clipList_ = 0;
    quint32 clipCount_ = 0;
};

}  // namespace zephrane::fonts
