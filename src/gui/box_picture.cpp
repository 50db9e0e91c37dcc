#include "gui/box_picture.h"

#include "pictures/picture.h"

namespace zephrane {

QImage toImage(const Picture& picture) {
    if (picture.isEmpty()) return QImage();
    // The image shares the picture's bytes for as long as it lives.
    auto* keeper = new QByteArray(picture.rgba);
    return QImage(
        reinterpret_cast<const uchar*>(keeper->constData()), picture.width, picture.height,
        qsizetype(picture.width) * 4, QImage::Format_RGBA8888,
        [](void* bytes) { delete static_cast<QByteArray*>(bytes); }, keeper);
}

BoxPicture BoxPicture::fitted(const Picture& picture, QSize room, const QString& source) {
    BoxPicture fitted;
    fitted.ownSize = QSize(picture.width, picture.height);
    fitted.source = source;
    const QImage image = toImage(picture);
    // Scaled here, on the worker: the window never holds more than the box shows.
    fitted.image = image.width() <= room.width() && image.height() <= room.height()
                       ? image
                       : image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return fitted;
}

}  // namespace zephrane
