#include "gui/picture_box.h"

#include "core/error.h"
#include "pictures/png_decoder.h"

#include <QFile>
#include <QPainter>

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

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::showPicture(const Picture& picture) {
    image_ = toImage(picture);
    update();
}

void PictureBox::clear() {
    image_ = QImage();
    update();
}

void PictureBox::setInitialPicture(const QString& resource) {
    initialPicture_ = resource;
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) throw Error(file.errorString());
    Picture picture = decodePng(file.readAll());
    if (transparent_ && !picture.isEmpty()) makeColourTransparent(picture, 0, picture.height - 1);
    showPicture(picture);
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    // One picture pixel on one device pixel, whatever the screen's scale.
    QImage shown = image_;
    shown.setDevicePixelRatio(devicePixelRatioF());
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.drawImage(QPointF(0, 0), shown);
}

}  // namespace zephrane
