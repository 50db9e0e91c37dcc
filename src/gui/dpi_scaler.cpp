#include "gui/dpi_scaler.h"

#include <QLabel>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace zephrane {
namespace {

// A widget's own font height at the design density, kept as layout data.
constexpr const char* designFontProperty = "designFontPixels";

}  // namespace

DpiScaler::DpiScaler(QWidget* window, qreal designDpi)
    : QObject(window),
      window_(window),
      designDpi_(designDpi),
      dpi_(designDpi),
      designClientSize_(window->size()),
      designFontPixels_(window->property(designFontProperty).toInt()) {
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        designs_.push_back({child, child->geometry(), child->property(designFontProperty).toInt()});
}

int DpiScaler::scaled(int designLength) const {
    return int(std::lround(designLength * factor()));
}

void DpiScaler::addScaledPart(std::function<void(const DpiScaler&)> part) {
    parts_.push_back(std::move(part));
    parts_.back()(*this);
}

void DpiScaler::apply(qreal dpi) {
    dpi_ = dpi;
    auto fontOf = [this](const QFont& base, int pixels) {
        QFont font = base;
        font.setPixelSize(qMax(1, scaled(pixels)));
        return font;
    };
    if (designFontPixels_ > 0) window_->setFont(fontOf(window_->font(), designFontPixels_));
    for (const Design& design : designs_) {
        if (!design.widget) continue;
        const QRect& g = design.geometry;
        const int left = scaled(g.x());
        const int top = scaled(g.y());
        design.widget->setGeometry(left, top, scaled(g.x() + g.width()) - left,
                                   scaled(g.y() + g.height()) - top);
        if (design.fontPixels > 0)
            design.widget->setFont(fontOf(design.widget->font(), design.fontPixels));
    }
    for (const auto& part : parts_)
        part(*this);
    for (const Design& design : designs_) {
        if (auto* label = qobject_cast<QLabel*>(design.widget.data())) label->adjustSize();
    }
    window_->resize(scaled(designClientSize_.width()), scaled(designClientSize_.height()));
}

void DpiScaler::followScreens() {
    QWindow* handle = window_->windowHandle();
    if (!handle) return;
    connect(handle, &QWindow::screenChanged, this, &DpiScaler::followScreen);
    followScreen(handle->screen());
}

void DpiScaler::followScreen(QScreen* screen) {
    if (!screen) return;
    disconnect(screenDensity_);
    screenDensity_ = connect(screen, &QScreen::logicalDotsPerInchChanged, this,
                             [this](qreal dpi) { apply(dpi); });
    if (!qFuzzyCompare(screen->logicalDotsPerInch(), dpi_)) apply(screen->logicalDotsPerInch());
}

}  // namespace zephrane
