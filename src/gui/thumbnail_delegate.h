#pragma once

#include <QStyledItemDelegate>

namespace zephrane {

class ThumbnailLoader;

// Draws a cell of the viewer grid's picture column: the record's thumbnail at the cell's left,
// centred in a square as high as the row allows, and the cell's text beside it. A thumbnail not
// made yet leaves its square empty, one whose picture cannot be shown has the red cross of the
// picture boxes; the text keeps its place either way.
class ThumbnailDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    ThumbnailDelegate(ThumbnailLoader& thumbnails, QObject* parent);

    // The square's side in the grid's pixels.
    void setSide(int side) { side_ = side; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    // The cell as the style lays it out: room for the square before the text.
    QStyleOptionViewItem cellOption(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const;

    ThumbnailLoader& thumbnails_;
    int side_ = 0;
};

}  // namespace zephrane
