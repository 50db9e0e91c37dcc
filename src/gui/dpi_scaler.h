#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <vector>

class QScreen;

namespace zephrane {

// Scales a window laid out at a design density to the density of the screen it is on: every
// position, size and font is multiplied by (screen density / design density), each edge
// rounded to the nearest pixel, when the window is made and again whenever it moves to a screen
// of another density. Labels then fit themselves to their text again; a caption whose text, in
// the font rounded up, would reach the control beside it takes a pixel smaller font instead.
//
// Where the scaled design would not fit the room the screen leaves for windows, the factor is
// cut until it does, so that the whole window is always within reach.
//
// The window starts at its scaled design size and may be enlarged, never made smaller. A control
// follows the room gained as its layout property `growth` says: four fractions, "moveX growX
// moveY growY", of the width and height gained, by which its left edge moves and its width grows,
// and its top edge moves and its height grows. A control without one stays where it is.
class DpiScaler : public QObject {
    Q_OBJECT

  public:
    DpiScaler(QWidget* window, qreal designDpi);

    // Scales to a density; every call starts from the design, so nothing drifts.
    void apply(qreal dpi);
    // The room that the screen leaves for windows, in the window's pixels; none: no limit.
    void setRoom(QSize room);
    qreal factor() const;
    // A design length at the current density.
    int scaled(int designLength) const;

    // Something else that scales: called with the factor on every apply.
    void addScaledPart(std::function<void(const DpiScaler&)> part);

    // Follows the screens that the window is shown on.
    void followScreens();

  private:
    struct Growth {
        qreal moveX = 0, growX = 0, moveY = 0, growY = 0;
    };
    struct Design {
        QPointer<QWidget> widget;
        QRect geometry;
        int fontPixels = 0;  // 0: the font follows the window's
        Growth growth;
        QString caption;  // a label's text in the design
    };

    bool eventFilter(QObject* watched, QEvent* event) override;
    void followScreen(QScreen* screen);
    // Places every control for the design at this density and the room gained beyond it.
    void place();
    // Shrinks the font of any caption that would cover the next control to its right.
    void keepLabelsClear();
    // Room from a label's left edge to the nearest control beside it on its line.
    int roomBeside(const Design& label) const;
    static Growth growthOf(const QWidget* widget);

    QWidget* window_;
    qreal designDpi_;
    qreal dpi_;
    QSize room_;
    QSize designClientSize_;
    int designFontPixels_;
    std::vector<Design> designs_;
    std::vector<std::function<void(const DpiScaler&)>> parts_;
    QMetaObject::Connection screenDensity_;
    QMetaObject::Connection screenRoom_;
};

}  // namespace zephrane
