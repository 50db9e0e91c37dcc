#include "gui/dpi_scaler.h"

#include "gui/path_label.h"

#include <QEvent>
#include <QLabel>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace zephrane {
namespace {

// A widget's own font height at the design density, kept as layout data.
constexpr const char* designFontProperty = "designFontPixels";
// How a widget follows the room gained when the window is enlarged, kept as layout data.
constexpr const char* growthProperty = "growth";

}  // namespace

DpiScaler::DpiScaler(QWidget* window, qreal designDpi)
    : QObject(window),
      window_(window),
      designDpi_(designDpi),
      dpi_(designDpi),
      designClientSize_(window->size()),
      designFontPixels_(window->property(designFontProperty).toInt()) {
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const auto* label = qobject_cast<const QLabel*>(child);
        designs_.push_back({child, child->geometry(), child->property(designFontProperty).toInt(),
                            growthOf(child), label ? label->text() : QString()});
    }
    window->installEventFilter(this);
}

DpiScaler::Growth DpiScaler::growthOf(const QWidget* widget) {
    const QStringList parts = widget->property(growthProperty).toString().split(u' ');
    if (parts.size() != 4) return {};
    return {parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble()};
}

qreal DpiScaler::factor() const {
    const qreal density = dpi_ / designDpi_;
    if (room_.isEmpty()) return density;
    // The window's frame takes some of the room: a title bar above, thin edges at the sides.
    constexpr int frameWidth = 8;
    constexpr int frameHeight = 48;
    // A design of 800 by 600 in a room of 1024 by 600 fits at min(1016 / 800, 552 / 600) = 0.92,
    // which then wins over a density of 1.25. The floor of 0.1 keeps a tiny room from giving a
    // zero or negative factor.
    const qreal fits = qMin(qreal(room_.width() - frameWidth) / designClientSize_.width(),
                            qreal(room_.height() - frameHeight) / designClientSize_.height());
    return qMax(qreal(0.1), qMin(density, fits));
}

void DpiScaler::setRoom(QSize room) {
    room_ = room;
    apply(dpi_);
}

int DpiScaler::scaled(int designLength) const {
    return int(std::lround(designLength * factor()));
}

void DpiScaler::addScaledPart(std::function<void(const DpiScaler&)> part) {
    // The part is kept as long as the scaler and called on each apply(), so whatever it captures
    // must live as long.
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
        if (design.widget && design.fontPixels > 0)
            design.widget->setFont(fontOf(design.widget->font(), design.fontPixels));
    }
    const QSize start(scaled(designClientSize_.width()), scaled(designClientSize_.height()));
    window_->setMinimumSize(start);
    window_->resize(start);
    place();
    keepLabelsClear();
    for (const auto& part : parts_)
        part(*this);
}

void DpiScaler::place() {
    const QSize gained = window_->size() - window_->minimumSize();
    const int wider = qMax(0, gained.width());
    const int taller = qMax(0, gained.height());
    for (const Design& design : designs_) {
        if (!design.widget) continue;
        const QRect& g = design.geometry;
        const Growth& grow = design.growth;
        const int left = scaled(g.x()) + int(std::lround(wider * grow.moveX));
        const int top = scaled(g.y()) + int(std::lround(taller * grow.moveY));
        // The width is the distance between the two rounded edges, so neighbours still meet: at
        // factor 1.5, x 3 and width 3 give edges 5 and 9, a width of 4, and a control designed at
        // x 6 starts at 9.
        const int width =
            scaled(g.x() + g.width()) - scaled(g.x()) + int(std::lround(wider * grow.growX));
        const int height =
            scaled(g.y() + g.height()) - scaled(g.y()) + int(std::lround(taller * grow.growY));
        design.widget->setGeometry(left, top, width, height);
        if (auto* label = qobject_cast<QLabel*>(design.widget.data())) label->adjustSize();
    }
}

void DpiScaler::keepLabelsClear() {
    for (const Design& design : designs_) {
        auto* label = qobject_cast<QLabel*>(design.widget.data());
        // A path cuts itself short where its room ends; a text shown later is no caption.
        if (!label || qobject_cast<PathLabel*>(label) || label->text() != design.caption) continue;
        if (design.fontPixels == 0) label->setFont(QFont());  // the window's again
        const int room = roomBeside(design);
        QFont font = label->font();
        while (label->sizeHint().width() > room && font.pixelSize() > 1) {
            font.setPixelSize(font.pixelSize() - 1);
            label->setFont(font);
        }
        label->adjustSize();
    }
}

int DpiScaler::roomBeside(const Design& label) const {
    // A label's design width is no fact (it fits its text), so only its left edge and its line
    // count: any control starting to the right of it on that line is beside it.
    const QRect& mine = label.geometry;
    int room = window_->width() - label.widget->x();
    for (const Design& other : designs_) {
        const QRect& theirs = other.geometry;
        if (!other.widget || other.widget == label.widget) continue;
        const bool beside = theirs.left() > mine.left() && theirs.top() <= mine.bottom() &&
                            theirs.bottom() >= mine.top();
        if (beside) room = qMin(room, other.widget->x() - label.widget->x());
    }
    return room;
}

bool DpiScaler::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) place();
    return QObject::eventFilter(watched, event);
}

void DpiScaler::followScreens() {
    QWindow* handle = window_->windowHandle();
    // There is no handle until the native window has been created, and a call before that follows
    // nothing.
    if (!handle) return;
    connect(handle, &QWindow::screenChanged, this, &DpiScaler::followScreen);
    followScreen(handle->screen());
}

void DpiScaler::followScreen(QScreen* screen) {
    if (!screen) return;
    // Without this, the screen the window has left would go on rescaling it.
    disconnect(screenDensity_);
    disconnect(screenRoom_);
    screenDensity_ = connect(screen, &QScreen::logicalDotsPerInchChanged, this,
                             [this](qreal dpi) { apply(dpi); });
    screenRoom_ = connect(screen, &QScreen::availableGeometryChanged, this,
                          [this](const QRect& room) { setRoom(room.size()); });
    // Only a change of scale lays the window out again: that would undo an enlargement.
    const qreal before = factor();
    room_ = screen->availableGeometry().size();
    if (!qFuzzyCompare(screen->logicalDotsPerInch(), dpi_) || !qFuzzyCompare(factor(), before))
        apply(screen->logicalDotsPerInch());
}

}  // namespace zephrane
