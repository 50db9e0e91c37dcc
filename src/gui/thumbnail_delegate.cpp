/*
 * Paints and measures table cells through the widget's own style, keeping a square free at the
 * decoration's place. Both painting and measuring start from cellOption, so the room measured is
 * the room painted. Painting then takes the record's row from the model, looks up its thumbnail
 * and draws it over the finished cell.
 */
#include "gui/thumbnail_delegate.h"

#include "gui/picture_box.h"
#include "gui/record_table_model.h"
#include "gui/thumbnail_loader.h"

#include <QApplication>
#include <QPainter>

namespace zephrane {
namespace {

const QStyle* styleOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

}  // namespace

ThumbnailDelegate::ThumbnailDelegate(ThumbnailLoader& thumbnails, QObject* parent)
    : QStyledItemDelegate(parent), thumbnails_(thumbnails) {}

// The square is the cell's decoration, left without an icon: the style then draws the cell's
// background, selection and text as for any cell, and the thumbnail is drawn as it is, not
// tinted as the style tints a selected icon.
QStyleOptionViewItem ThumbnailDelegate::cellOption(const QStyleOptionViewItem& option,
                                                   const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (index.data(RecordTableModel::RecordRowRole).isValid()) {
        // Set after initStyleOption, which can fill the same fields from the model and would
        // overwrite them.
        cell.features |= QStyleOptionViewItem::HasDecoration;
        cell.decorationSize = QSize(side_, side_);
        cell.icon = QIcon();
    }
    return cell;
}

void ThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QStyleOptionViewItem cell = cellOption(option, index);
    const QStyle* style = styleOf(cell);
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    const QVariant row = index.data(RecordTableModel::RecordRowRole);
    // A lookup in the cache that starts no decoding. The picture stays the cache's, which may
    // delete it at a later insertion, so the pointer is not kept beyond this call.
    const BoxPicture* thumbnail = row.isValid() ? thumbnails_.find(row.toInt()) : nullptr;
    if (!thumbnail) return;
    const QRect square =
        style->subElementRect(QStyle::SE_ItemViewItemDecoration, &cell, cell.widget);
    if (!thumbnail->problem.isEmpty()) {
        drawProblemCross(*painter, square);
        return;
    }
    // The size is in the painter's units, not the image's pixels: 64 by 48 pixels at ratio 2
    // measure 32 by 24, so a square of 32 leaves 0 at the sides and 4 above and below.
    const QSizeF size = thumbnail->image.deviceIndependentSize();
    painter->drawImage(QPointF(square.x() + (square.width() - size.width()) / 2,
                               square.y() + (square.height() - size.height()) / 2),
                       thumbnail->image);
}

QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const QStyleOptionViewItem cell = cellOption(option, index);
    return styleOf(cell)->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), cell.widget);
}

}  // namespace zephrane
