/*
 * Holds either a picture or a problem and paints it from the widget's top-left corner. Whatever is
 * shown goes through setShown, which replaces the image, its size, its source and the problem
 * together, rebuilds the tool tip and schedules a repaint. The function that decodes the picture
 * again is kept beside these and decides whether a double-click emits a signal or opens the held
 * image directly.
 */
#include "gui/picture_box.h"

#include "core/error.h"
#include "gui/cell_tool_tip.h"
#include "pictures/png_decoder.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>

namespace zephrane {

QString pixelSizeText(QSize size) {
    return QStringLiteral("%1 \u00D7 %2 pixels").arg(size.width()).arg(size.height());
}

void drawProblemCross(QPainter& painter, const QRectF& box) {
    const QRectF cross = box.adjusted(4, 4, -4, -4);
    // Saved and restored so that the caller's pen and render hints survive the cross.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(200, 40, 40), 2));
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
    painter.restore();
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::setShown(QImage image, QSize ownSize, const QString& source,
                          const QString& problem) {
    image_ = std::move(image);
    ownSize_ = ownSize;
    source_ = source;
    problem_ = problem;
    QString tip = accessibleName();
    // A problem takes precedence over the source and size. A picture without a source, such as the
    // layout's own, leaves the accessible name alone as the tip.
    if (!problem.isEmpty())
        tip += u'\n' + problem;
    else if (!image_.isNull() && !source.isEmpty())
        tip += u'\n' + source + u'\n' + pixelSizeText(ownSize_);
    setToolTip(plainToolTip(tip));
    update();
}

void PictureBox::showPicture(const BoxPicture& picture, std::function<Picture()> ownPicture) {
    if (!picture.problem.isEmpty()) {
        showProblem(picture.problem);
        return;
    }
    ownPicture_ = std::move(ownPicture);
    setShown(picture.image, picture.ownSize, picture.source, QString());
}

void PictureBox::showProblem(const QString& problem) {
    ownPicture_ = nullptr;
    setShown(QImage(), QSize(), QString(), problem);
}

void PictureBox::clear() {
    ownPicture_ = nullptr;
    setShown(QImage(), QSize(), QString(), QString());
}

QSize PictureBox::room() const {
    // Widget sizes are in logical pixels: a box of 100 by 80 at a ratio of 1.5 has room for 150 by
    // 120 device pixels.
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

void PictureBox::setInitialPicture(const QString& resource) {
    initialPicture_ = resource;
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) throw Error(file.errorString());
    Picture picture = decodePng(file.readAll());
    // The flag is read only here, so it must be set before the initial picture; setting it later
    // leaves the picture as it is. An empty picture has no bottom row to take the colour from.
    if (transparent_ && !picture.isEmpty()) makeColourTransparent(picture, 0, picture.height - 1);
    // The layout's own picture, kept whole: it is small, and names no file.
    setShown(toImage(picture), QSize(picture.width, picture.height), QString(), QString());
}

QImage PictureBox::drawnImage() const {
    const QSize room = this->room();
    // A picture of 300 by 200 in a room of 150 by 120 is drawn at 150 by 100; a smaller one is
    // never enlarged.
    QImage drawn = image_.width() <= room.width() && image_.height() <= room.height()
                       ? image_
                       : image_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Without the ratio the painter would take each picture pixel for a logical one and draw too
    // large on a dense screen. It is set on the local copy, so image_ keeps its own.
    drawn.setDevicePixelRatio(devicePixelRatioF());
    return drawn;
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!problem_.isEmpty()) {
        drawProblemCross(painter, rect());
        return;
    }
    if (image_.isNull()) return;
    painter.setClipRect(rect());
    painter.drawImage(QPointF(0, 0), drawnImage());
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent*) {
    if (image_.isNull()) return;
    if (ownPicture_)
        emit ownSizeWanted();
    else
        showOwnSize(image_);
}

// A window of its own, which scrolls where the picture is larger than the screen's room.
void PictureBox::showOwnSize(const QImage& own) {
    auto* shown = new QScrollArea(window());
    shown->setWindowFlag(Qt::Window);
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->setObjectName(QStringLiteral("pictureWindow"));
    shown->setWindowTitle(QStringLiteral("%1 (%2)").arg(
        source_.isEmpty() ? QStringLiteral("Picture") : source_, pixelSizeText(own.size())));
    // Created without a parent, as setWidget hands it to the scroll area, which deletes itself
    // when closed.
    auto* picture = new QLabel;
    QPixmap pixmap = QPixmap::fromImage(own);
    pixmap.setDevicePixelRatio(devicePixelRatioF());  // its own pixels, one to one
    picture->setPixmap(pixmap);
    picture->setAlignment(Qt::AlignCenter);
    picture->setMargin(8);
    shown->setWidget(picture);
    shown->setAlignment(Qt::AlignCenter);
    // At most four fifths of the free screen, 1536 by 864 of 1920 by 1080; beyond that the area
    // scrolls.
    const QSize room = screen() ? screen()->availableGeometry().size() * 4 / 5 : QSize(800, 600);
    shown->resize((picture->sizeHint() + QSize(4, 4)).boundedTo(room));
    shown->show();
}

}  // namespace zephrane
