#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace zephrane {

struct Picture;

// What a picture box shows of a picture: the picture no larger than the box's device pixels
// (a larger one is scaled down as soon as it is decoded, and only that is kept), the picture's
// own size and where it came from; or why it could not be shown; or nothing.
struct BoxPicture {
    QImage image;
    QSize ownSize;
    QString source;
    QString problem;

    // A decoded picture fitted to a box of `room` device pixels.
    static BoxPicture fitted(const Picture& picture, QSize room, const QString& source);
};

// A decoded picture as an image that Qt can draw.
QImage toImage(const Picture& picture);

}  // namespace zephrane
