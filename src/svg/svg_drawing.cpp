#include "svg/svg_drawing.h"

#include "core/error.h"
#include "pictures/picture.h"
#include "svg/svg_scan.h"

#include <QSize>
#include <QString>

// GLib names a member "signals", which Qt defines as a keyword.
#undef signals
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zephrane::svg {
namespace {

template <typename T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

// What a library's failure says, as a reason after ours.
QString detailOf(GError* error) {
    if (error == nullptr) return QString();
    QString text = QStringLiteral(" (%1)").arg(quoted(QString::fromUtf8(error->message), 120));
    g_error_free(error);
    return text;
}

// The document's own size in pixels: its width and height, or its viewBox's where it gives
// none in absolute units.
std::pair<double, double> declaredSize(RsvgHandle* handle) {
    gdouble width = 0;
    gdouble height = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) return {width, height};
    gboolean hasWidth = FALSE;
    gboolean hasHeight = FALSE;
    gboolean hasViewBox = FALSE;
    RsvgLength lengthWidth{};
    RsvgLength lengthHeight{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &lengthWidth, &hasHeight, &lengthHeight,
                                         &hasViewBox, &viewBox);
    if (hasViewBox) return {viewBox.width, viewBox.height};
    return {0, 0};
}

// Cairo's pixels are native-endian ARGB with the colour premultiplied; PNG wants RGBA bytes
// with straight alpha.
QByteArray straightRgba(cairo_surface_t* surface, int width, int height) {
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    QByteArray pixels(qsizetype(width) * height * 4, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(pixels.data());
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + qsizetype(y) * stride);
        for (int x = 0; x < width; ++x, out += 4) {
            const uint32_t pixel = row[x];
            const uint32_t alpha = pixel >> 24;
            if (alpha == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            const auto straight = [alpha](uint32_t premultiplied) {
                return static_cast<unsigned char>(
                    std::min<uint32_t>(255, (premultiplied * 255 + alpha / 2) / alpha));
            };
            out[0] = straight((pixel >> 16) & 0xff);
            out[1] = straight((pixel >> 8) & 0xff);
            out[2] = straight(pixel & 0xff);
            out[3] = static_cast<unsigned char>(alpha);
        }
    }
    return pixels;
}

// A document checked for a picture `size` pixels on its side, then parsed by librsvg.
struct CheckedDocument {
    Owned<RsvgHandle> handle{nullptr, [](RsvgHandle* held) { g_object_unref(held); }};
    SvgCost cost;
};

CheckedDocument parsed(QByteArrayView document, int size) {
    if (size < 1 || size > maxPictureSide)
        throw Error(QStringLiteral("A picture is 1 to %1 pixels wide, not %2")
                        .arg(maxPictureSide)
                        .arg(size));
    CheckedDocument checked;
    checked.cost = scanSvg(document, size);
    // No base file: librsvg then resolves no reference to a file or URL, and the scan has
    // refused every one before; the library's own limits stay on.
    const Owned<GInputStream> stream(
        g_memory_input_stream_new_from_data(document.data(), document.size(), nullptr),
        [](GInputStream* held) { g_object_unref(held); });
    GError* error = nullptr;
    checked.handle.reset(rsvg_handle_new_from_stream_sync(stream.get(), nullptr,
                                                          RSVG_HANDLE_FLAGS_NONE, nullptr, &error));
    if (!checked.handle) throw Error(QStringLiteral("it does not parse as SVG") + detailOf(error));
    rsvg_handle_set_dpi(checked.handle.get(), 96);
    return checked;
}

// A picture to draw into, with its context.
struct Canvas {
    Canvas(int width, int height)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                  cairo_surface_destroy),
          context(cairo_create(surface.get()), cairo_destroy) {
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
            cairo_status(context.get()) != CAIRO_STATUS_SUCCESS)
            throw Error(QStringLiteral("there is no memory to draw it"));
    }
    Owned<cairo_surface_t> surface;
    Owned<cairo_t> context;
};

// The picture's size, `size` pixels on its longer side: the document's declared size checked.
QSize drawnSize(RsvgHandle* handle, int size) {
    const auto [declaredWidth, declaredHeight] = declaredSize(handle);
    if (!(declaredWidth > 0) || !(declaredHeight > 0))
        throw Error(QStringLiteral("it declares no size (no width and height, no viewBox)"));
    if (declaredWidth > maxPictureSide || declaredHeight > maxPictureSide) {
        throw Error(QStringLiteral("it declares a size of %1 \u00d7 %2 pixels, over the %3 "
                                   "\u00d7 %3 a picture may have")
                        .arg(std::min(declaredWidth, 1e9), 0, 'g', 6)
                        .arg(std::min(declaredHeight, 1e9), 0, 'g', 6)
                        .arg(maxPictureSide));
    }
    // The longer side `size`, the other in proportion, at least a pixel.
    const double scale = size / std::max(declaredWidth, declaredHeight);
    const int width = std::clamp(int(std::lround(declaredWidth * scale)), 1, size);
    const int height = std::clamp(int(std::lround(declaredHeight * scale)), 1, size);
    return {width, height};
}

}  // namespace

void checkSvg(QByteArrayView document, int size) {
    drawnSize(parsed(document, size).handle.get(), size);
}

RgbaPicture drawSvg(QByteArrayView document, int size) {
    const CheckedDocument checked = parsed(document, size);
    RsvgHandle* const handle = checked.handle.get();
    const QSize drawn = drawnSize(handle, size);
    const int width = drawn.width();
    const int height = drawn.height();
    GError* error = nullptr;
    const Canvas canvas(width, height);
    const RsvgRectangle viewport{0, 0, double(width), double(height)};
    if (!rsvg_handle_render_document(handle, canvas.context.get(), &viewport, &error))
        throw Error(QStringLiteral("it does not draw") + detailOf(error));
    cairo_surface_flush(canvas.surface.get());
    return {width, height, straightRgba(canvas.surface.get(), width, height)};
}

SvgElementDrawing drawSvgElement(QByteArrayView document, const QByteArray& id, double scale,
                                 int size) {
    const CheckedDocument checked = parsed(document, size);
    RsvgHandle* const handle = checked.handle.get();
    const QByteArray element = '#' + id;
    if (!rsvg_handle_has_sub(handle, element.constData()))
        throw Error(QStringLiteral("its SVG document has no element \"%1\"")
                        .arg(quoted(QString::fromLatin1(id))));
    // The document's user units as they stand (a glyph's are the font's, its origin on the
    // baseline), over a room far larger than any glyph, so that nothing of it is cut.
    constexpr double room = 1e6;
    const RsvgRectangle viewport{-room / 2, -room / 2, room, room};
    RsvgRectangle ink{};
    RsvgRectangle logical{};
    GError* error = nullptr;
    if (!rsvg_handle_get_geometry_for_layer(handle, element.constData(), &viewport, &ink, &logical,
                                            &error))
        throw Error(QStringLiteral("it does not draw") + detailOf(error));
    // Rounded out to whole pixels, an edge that falls on a pixel's by a rounding error kept.
    constexpr double slack = 1e-6;
    const double left = std::floor(ink.x * scale + slack);
    const double top = std::floor(ink.y * scale + slack);
    const double width = std::ceil((ink.x + ink.width) * scale - slack) - left;
    const double height = std::ceil((ink.y + ink.height) * scale - slack) - top;
    SvgElementDrawing drawing;
    drawing.work = checked.cost.work;
    if (!(width >= 1 && height >= 1)) return drawing;
    if (!(width <= maxPictureSide && height <= maxPictureSide)) {
        throw Error(
            pictureTooLargeMessage(qint64(std::min(width, 1e15)), qint64(std::min(height, 1e15))));
    }
    const Canvas canvas{int(width), int(height)};
    cairo_translate(canvas.context.get(), -left, -top);
    cairo_scale(canvas.context.get(), scale, scale);
    if (!rsvg_handle_render_layer(handle, canvas.context.get(), element.constData(), &viewport,
                                  &error))
        throw Error(QStringLiteral("it does not draw") + detailOf(error));
    cairo_surface_flush(canvas.surface.get());
    drawing.picture = {int(width), int(height),
                       straightRgba(canvas.surface.get(), int(width), int(height))};
    return drawing;
}

QByteArray svgToPng(QByteArrayView document, int size) {
    return encodeRgbaPng(drawSvg(document, size));
}

}  // namespace zephrane::svg
