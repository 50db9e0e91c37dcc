#pragma once

#include "pictures/picture.h"

#include <QImage>
#include <QWidget>

namespace zephrane {

// Shows a picture at its own pixel size from the top-left corner, cut at the box's edges and
// never scaled; transparent pixels show the window behind, partly transparent ones blend with it.
class PictureBox : public QWidget {
    Q_OBJECT
    // A picture of the program's resources that the box starts with.
    Q_PROPERTY(QString initialPicture READ initialPicture WRITE setInitialPicture)
    // Whether the initial picture is drawn without the colour of its bottom-left pixel.
    Q_PROPERTY(bool transparent READ isTransparent WRITE setTransparent)

  public:
    explicit PictureBox(QWidget* parent = nullptr);

    void showPicture(const Picture& picture);
    void clear();
    const QImage& image() const { return image_; }

    QString initialPicture() const { return initialPicture_; }
    void setInitialPicture(const QString& resource);
    bool isTransparent() const { return transparent_; }
    void setTransparent(bool transparent) { transparent_ = transparent; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage image_;
    QString initialPicture_;
    bool transparent_ = false;
};

// A decoded picture as an image that Qt can draw.
QImage toImage(const Picture& picture);

}  // namespace zephrane
