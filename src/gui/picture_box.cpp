#include "gui/picture_box.h"

#include "core/error.h"
#include "gui/cell_tool_tip.h"
#include "pictures/png_decoder.h"

#include <QFile>
#include <QLabel>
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

QString pixelSizeText(QSize size) {
    return QStringLiteral("%1 \u00D7 %2 pixels").arg(size.width()).arg(size.height());
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::setShown(QImage image, const QString& source, const QString& problem) {
    image_ = std::move(image);
    source_ = source;
    problem_ = problem;
    if (!problem.isEmpty())
        setToolTip(plainToolTip(problem));
    else if (!image_.isNull())
        setToolTip(plainToolTip(source + u'\n' + pixelSizeText(image_.size())));
    else
        setToolTip(QString());
    update();
}

void PictureBox::showPicture(const Picture& picture, const QString& source) {
    setShown(toImage(picture), source, QString());
}

void PictureBox::showProblem(const QString& problem) {
    setShown(QImage(), QString(), problem);
}

void PictureBox::clear() {
    setShown(QImage(), QString(), QString());
}

void PictureBox::setInitialPicture(const QString& resource) {
    initialPicture_ = resource;
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) throw Error(file.errorString());
    Picture picture = decodePng(file.readAll());
    if (transparent_ && !picture.isEmpty()) makeColourTransparent(picture, 0, picture.height - 1);
    showPicture(picture, QString());
    setToolTip(QString());  // the layout's own picture names no file
}

QImage PictureBox::drawnImage() const {
    const qreal ratio = devicePixelRatioF();
    const QSize room = (QSizeF(size()) * ratio).toSize();
    QImage drawn = image_.width() <= room.width() && image_.height() <= room.height()
                       ? image_
                       : image_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    drawn.setDevicePixelRatio(ratio);
    return drawn;
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!problem_.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(200, 40, 40), 2));
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomLeft());
        return;
    }
    if (image_.isNull()) return;
    painter.setClipRect(rect());
    painter.drawImage(QPointF(0, 0), drawnImage());
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent*) {
    if (image_.isNull()) return;
    auto* shown = new QLabel(window(), Qt::Window);
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->setObjectName(QStringLiteral("pictureWindow"));
    shown->setWindowTitle(QStringLiteral("%1 (%2)").arg(
        source_.isEmpty() ? QStringLiteral("Picture") : source_, pixelSizeText(image_.size())));
    QPixmap pixmap = QPixmap::fromImage(image_);
    pixmap.setDevicePixelRatio(devicePixelRatioF());  // its own pixels, one to one
    shown->setPixmap(pixmap);
    shown->setAlignment(Qt::AlignCenter);
    shown->setMargin(8);
    shown->show();
}

}  // namespace zephrane
