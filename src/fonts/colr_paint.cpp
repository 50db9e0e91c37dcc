#include "fonts/colr_paint.h"

#include "core/error.h"
#include "fonts/colr_blend.h"
#include "fonts/colr_gradients.h"
#include "fonts/colr_table.h"
#include "pictures/picture.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include FT_COLOR_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace zephrane::fonts {
namespace {

// The format's own bound of nesting, as drawing engines keep it.
constexpr int maxNesting = 64;
// What one glyph may ask for, far above what real emoji need: a graph that shares its paints
// many times over, or piles layer on layer, is refused rather than drawn for minutes.
constexpr qint64 maxPaints = 10000;  // paints and colour stops read
constexpr qint64 maxOutlinePoints = 1000000;
constexpr qint64 maxPaintedPictures = 256;           // pixels filled, in pictures' areas
constexpr qint64 maxLayerBytes = qint64(128) << 20;  // one composite at the largest size
constexpr unsigned foreground = 0xFFFF;              // the palette index of the foreground colour
constexpr unsigned sourceOver = 3;

// Transforms past this (in pixels per font unit, and pixels) draw nothing a picture can hold.
constexpr double maxTransform = 1e6;

bool isMeasurable(const QTransform& transform) {
    for (double value : {transform.m11(), transform.m12(), transform.m21(), transform.m22(),
                         transform.dx(), transform.dy()}) {
        if (!(std::abs(value) <= maxTransform)) return false;
    }
    return true;
}

QPainterPath& pathOf(void* user) {
    return *static_cast<QPainterPath*>(user);
}

constexpr FT_Outline_Funcs outlineToPath = {
    [](const FT_Vector* to, void* user) {
        pathOf(user).moveTo(double(to->x), double(to->y));
        return 0;
    },
    [](const FT_Vector* to, void* user) {
        pathOf(user).lineTo(double(to->x), double(to->y));
        return 0;
    },
    [](const FT_Vector* control, const FT_Vector* to, void* user) {
        pathOf(user).quadTo(double(control->x), double(control->y), double(to->x), double(to->y));
        return 0;
    },
    [](const FT_Vector* first, const FT_Vector* second, const FT_Vector* to, void* user) {
        pathOf(user).cubicTo(double(first->x), double(first->y), double(second->x),
                             double(second->y), double(to->x), double(to->y));
        return 0;
    },
    0,
    0,
};

// One walk of a glyph's paint graph: the first (where the font gives no clip box) finds the
// box of the outlines it clips to, the second draws. Every paint is drawn in device pixels,
// through the transform that the paints above it make, within the outlines they clip to.
class PaintWalk {
  public:
    PaintWalk(FT_Face face, const ColrTable& table, const QTransform& toDevice,
              FontWork* work = nullptr)
        : face_(face), table_(table), transform_(toDevice), work_(work) {
        FT_Palette_Data palettes;
        FT_Color* colours = nullptr;
        if (FT_Palette_Data_Get(face, &palettes) == 0 && palettes.num_palettes > 0 &&
            FT_Palette_Select(face, 0, &colours) == 0 && colours) {
            palette_ = colours;
            paletteSize_ = palettes.num_palette_entries;
        }
    }

    QRectF measure(quint32 root) {
        paint(root, 0);
        return bounds_;
    }

    void draw(quint32 root, QImage& picture) {
        drawing_ = true;
        area_ = picture.rect();
        drawOn(picture, root, 0);
    }

  private:
    [[noreturn]] void refuse(const QString& what) const {
        // The glyph is named by whoever lists the problem, with its font and row.
        throw Error(QStringLiteral("it %1").arg(what));
    }

    void paint(quint32 at, int depth) {
        if (depth >= maxNesting)
            refuse(QStringLiteral("nests its paints deeper than %1 levels").arg(maxNesting));
        if (std::find(active_.begin(), active_.end(), at) != active_.end())
            refuse(QStringLiteral("refers to itself through its paints"));
        if (++paints_ > maxPaints)
            refuse(QStringLiteral("takes more than %1 paints and colour stops").arg(maxPaints));
        const std::optional<ColrPaint> read = table_.paint(at);
        if (!read) refuse(QStringLiteral("has a paint that cannot be read"));
        const ColrPaint& paint = *read;
        active_.push_back(at);
        switch (paint.kind) {
            case ColrPaint::Kind::Layers:
                for (quint32 layer = 0; layer < paint.layerCount; ++layer) {
                    const std::optional<quint32> layerPaint =
                        table_.layer(paint.firstLayer + layer);
                    if (!layerPaint) refuse(QStringLiteral("has a layer that cannot be read"));
                    this->paint(*layerPaint, depth + 1);
                }
                break;
            case ColrPaint::Kind::Solid:
                fill([&](const QRect&) { return QBrush(colourOf(paint.colour)); });
                break;
            case ColrPaint::Kind::Gradual:
                fill([&](const QRect& area) -> std::optional<QBrush> {
                    const ColourLine line = lineOf(paint);
                    if (line.stops.empty()) return std::nullopt;
                    return gradientBrush(paint.gradient, line, transform_, area);
                });
                break;
            case ColrPaint::Kind::Glyph:
                clipped(paint.glyph, paint.child, depth);
                break;
            case ColrPaint::Kind::ColrGlyph: {
                const std::optional<quint32> root = table_.rootPaint(paint.glyph);
                if (!root)
                    refuse(
                        QStringLiteral("refers to glyph %1, which has no paints").arg(paint.glyph));
                this->paint(*root, depth + 1);
                break;
            }
            case ColrPaint::Kind::Transform:
                transformed(paint.transform, paint.child, depth);
                break;
            case ColrPaint::Kind::Composite:
                composite(paint, depth);
                break;
        }
        active_.pop_back();
    }

    void transformed(const QTransform& local, quint32 child, int depth) {
        const QTransform outer = transform_;
        transform_ = local * outer;
        if (!isMeasurable(transform_))
            refuse(QStringLiteral("transforms its paints beyond any picture's size"));
        paint(child, depth + 1);
        transform_ = outer;
    }

    void clipped(unsigned outlineGlyph, quint32 child, int depth) {
        const QPainterPath outline = transform_.map(outlineOf(outlineGlyph));
        if (!drawing_) bounds_ |= outline.boundingRect();
        clips_.push_back(outline);
        paint(child, depth + 1);
        clips_.pop_back();
    }

    // The glyph's outline in font units, y up.
    QPainterPath outlineOf(unsigned outlineGlyph) {
        if (FT_Load_Glyph(face_, outlineGlyph,
                          FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM) != 0 ||
            face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            refuse(QStringLiteral("clips to glyph %1, which has no outline").arg(outlineGlyph));
        }
        FT_Outline& outline = face_->glyph->outline;
        points_ += outline.n_points;
        if (points_ > maxOutlinePoints)
            refuse(
                QStringLiteral("clips to outlines of more than %1 points").arg(maxOutlinePoints));
        QPainterPath path;
        path.setFillRule((outline.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0 ? Qt::OddEvenFill
                                                                         : Qt::WindingFill);
        if (FT_Outline_Decompose(&outline, &outlineToPath, &path) != 0)
            refuse(
                QStringLiteral("clips to glyph %1, whose outline is malformed").arg(outlineGlyph));
        return path;
    }

    void composite(const ColrPaint& composite, int depth) {
        // Source over a layer of its own is the same as source drawn straight over the
        // backdrop, and the box of what is painted is the same for every mode.
        if (!drawing_ || composite.mode == sourceOver) {
            paint(composite.backdrop, depth + 1);
            paint(composite.child, depth + 1);
            return;
        }
        const qint64 bytes = 2 * qint64(area_.width()) * area_.height() * 4;
        layerBytes_ += bytes;
        if (layerBytes_ > maxLayerBytes) {
            refuse(QStringLiteral("holds more than %1 MB of layers for its composites")
                       .arg(maxLayerBytes >> 20));
        }
        spendArea(2 * qint64(area_.width()) * area_.height());
        QImage backdrop = emptyLayer();
        drawOn(backdrop, composite.backdrop, depth + 1);
        QImage source = emptyLayer();
        drawOn(source, composite.child, depth + 1);
        if (!compositeLayers(backdrop, source, composite.mode))
            refuse(
                QStringLiteral("has a composite of mode %1, which is no mode").arg(composite.mode));
        painter_->drawImage(0, 0, backdrop);
        layerBytes_ -= bytes;
    }

    QImage emptyLayer() const {
        QImage layer(area_.size(), QImage::Format_ARGB32_Premultiplied);
        if (layer.isNull())
            refuse(QStringLiteral("needs more memory for its layers than there is"));
        layer.fill(Qt::transparent);
        return layer;
    }

    void drawOn(QImage& layer, quint32 paint, int depth) {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainter* outer = std::exchange(painter_, &painter);
        this->paint(paint, depth);
        painter_ = outer;
    }

    void spendArea(qint64 pixels) {
        if (work_) work_->take(pixels);
        painted_ += pixels;
        if (painted_ > maxPaintedPictures * area_.width() * area_.height())
            refuse(QStringLiteral("paints more than %1 times its picture's area")
                       .arg(maxPaintedPictures));
    }

    // Fills the innermost outline clipped to (the whole picture when there is none) within
    // the others, with the brush made for the pixels that it covers.
    void fill(const std::function<std::optional<QBrush>(const QRect&)>& brushFor) {
        if (!drawing_) return;
        const QPainterPath* shape = clips_.empty() ? nullptr : &clips_.back();
        const QRect area =
            shape ? (shape->boundingRect() & QRectF(area_)).toAlignedRect() & area_ : area_;
        if (area.isEmpty()) return;
        spendArea(qint64(area.width()) * area.height());
        const std::optional<QBrush> brush = brushFor(area);
        if (!brush) return;
        for (size_t clip = 0; clip + 1 < clips_.size(); ++clip)
            painter_->setClipPath(clips_[clip], clip == 0 ? Qt::ReplaceClip : Qt::IntersectClip);
        if (shape)
            painter_->fillPath(*shape, *brush);
        else
            painter_->fillRect(area_, *brush);
        if (clips_.size() > 1) painter_->setClipping(false);
    }

    ColourLine lineOf(const ColrPaint& gradient) {
        ColourLine line;
        line.extend = gradient.extend;
        for (unsigned index = 0; index < gradient.stopCount; ++index) {
            if (++paints_ > maxPaints)
                refuse(QStringLiteral("takes more than %1 paints and colour stops").arg(maxPaints));
            const std::optional<ColrStop> stop = table_.stop(gradient, index);
            line.stops.push_back({stop->offset, colourOf(stop->colour)});
        }
        std::stable_sort(
            line.stops.begin(), line.stops.end(),
            [](const ColourStop& a, const ColourStop& b) { return a.offset < b.offset; });
        return line;
    }

    // Palette 0's colour, or the foreground colour (black), with the paint's alpha.
    QColor colourOf(const ColourIndex& index) const {
        QColor colour(Qt::black);
        if (index.paletteIndex != foreground) {
            if (index.paletteIndex >= paletteSize_) {
                refuse(QStringLiteral("uses colour %1 of a palette of %2")
                           .arg(index.paletteIndex)
                           .arg(paletteSize_));
            }
            const FT_Color& entry = palette_[index.paletteIndex];
            colour = QColor(entry.red, entry.green, entry.blue, entry.alpha);
        }
        colour.setAlphaF(colour.alphaF() * std::clamp(index.alpha, 0.0, 1.0));
        return colour;
    }

    FT_Face face_;
    const ColrTable& table_;
    QTransform transform_;
    bool drawing_ = false;
    std::vector<QPainterPath> clips_;  // in device pixels, outermost first
    std::vector<quint32> active_;      // the paints being drawn, root first
    FontWork* work_;
    QPainter* painter_ = nullptr;
    QRect area_;
    QRectF bounds_;
    qint64 paints_ = 0;
    qint64 points_ = 0;
    qint64 painted_ = 0;
    qint64 layerBytes_ = 0;
    const FT_Color* palette_ = nullptr;
    unsigned paletteSize_ = 0;
};

}  // namespace

std::optional<RgbaPicture> drawColrPaint(FT_Face drawing, const ColrTable& table, unsigned glyph,
                                         FontWork* work) {
    const std::optional<quint32> root = table.rootPaint(glyph);
    if (!root) return std::nullopt;
    // Font units to pixels at the face's size, y down, the glyph's origin at (0, 0).
    const double units = qMax<double>(drawing->units_per_EM, 1);
    const QTransform toPixels(drawing->size->metrics.x_ppem / units, 0, 0,
                              -drawing->size->metrics.y_ppem / units, 0, 0);
    const std::optional<QRectF> clip = table.clipBox(glyph);
    const QRectF box =
        clip ? toPixels.mapRect(*clip) : PaintWalk(drawing, table, toPixels).measure(*root);
    // Rounded out to whole pixels, a box's edge that falls on a pixel's by a rounding error kept.
    constexpr double slack = 1e-6;
    const double left = std::floor(box.left() + slack);
    const double top = std::floor(box.top() + slack);
    const double width = std::ceil(box.right() - slack) - left;
    const double height = std::ceil(box.bottom() - slack) - top;
    if (!(width >= 1 && height >= 1)) return std::nullopt;
    if (!(width <= maxPictureSide && height <= maxPictureSide)) {
        throw Error(
            pictureTooLargeMessage(qint64(std::min(width, 1e15)), qint64(std::min(height, 1e15))));
    }
    QImage picture(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) throw Error(QStringLiteral("it needs more memory than there is"));
    picture.fill(Qt::transparent);
    PaintWalk(drawing, table, toPixels * QTransform::fromTranslate(-left, -top), work)
        .draw(*root, picture);
    // PNG's alpha is straight.
    const QImage straight = picture.convertToFormat(QImage::Format_RGBA8888);
    return RgbaPicture{
        straight.width(), straight.height(),
        QByteArray(reinterpret_cast<const char*>(straight.constBits()), straight.sizeInBytes())};
}

}  // namespace zephrane::fonts
