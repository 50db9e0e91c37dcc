#pragma once

#include "gui/box_picture.h"
#include "pictures/picture.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QPainter;

namespace zephrane {

// Shows a picture from the box's top-left corner: at its own pixel size (one picture pixel on one
// device pixel) when it fits, else scaled down smoothly to fit, its proportions kept, so that a
// picture is always seen whole. Transparent pixels show the window behind, partly transparent
// ones blend with it. A picture that could not be shown is marked by a cross, with the reason as
// the tool tip. The tool tip begins with the box's name ("Appl picture"). A double-click shows
// the picture at its own size in a window of its own: the box asks for it (ownSizeWanted), as
// decoding it again may take long and runs as the window's job.
class PictureBox : public QWidget {
    Q_OBJECT
    // A picture of the program's resources that the box starts with.
    Q_PROPERTY(QString initialPicture READ initialPicture WRITE setInitialPicture)
    // Whether the initial picture is drawn without the colour of its bottom-left pixel.
    Q_PROPERTY(bool transparent READ isTransparent WRITE setTransparent)

  public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Shows a picture as fitted to the box, or its problem; `ownPicture` decodes it again at
    // its own size, for a double-click.
    void showPicture(const BoxPicture& picture, std::function<Picture()> ownPicture);
    // Shows a cross in place of a picture that could not be shown, and why.
    void showProblem(const QString& problem);
    void clear();
    // The box's size in device pixels, which a picture is fitted to.
    QSize room() const;
    const QImage& image() const { return image_; }
    bool showsProblem() const { return !problem_.isEmpty(); }
    // Decodes the picture shown at its own size; null when the box holds all there is of it.
    const std::function<Picture()>& ownPicture() const { return ownPicture_; }
    const QString& source() const { return source_; }
    // A window of its own that shows a picture at its own size.
    void showOwnSize(const QImage& own);

    QString initialPicture() const { return initialPicture_; }
    void setInitialPicture(const QString& resource);
    bool isTransparent() const { return transparent_; }
    void setTransparent(bool transparent) { transparent_ = transparent; }

  signals:
    // A double-click on a picture whose own size must be decoded again.
    void ownSizeWanted();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void setShown(QImage image, QSize ownSize, const QString& source, const QString& problem);
    // The picture as drawn: its own pixels, or scaled down to the box's device pixels.
    QImage drawnImage() const;

    QImage image_;
    QSize ownSize_;
    std::function<Picture()> ownPicture_;
    QString source_;
    QString problem_;
    QString initialPicture_;
    bool transparent_ = false;
};

// The red cross that marks a picture that could not be shown, across `box`.
void drawProblemCross(QPainter& painter, const QRectF& box);

// "72 × 72 pixels" for a picture's size.
QString pixelSizeText(QSize size);

}  // namespace zephrane
