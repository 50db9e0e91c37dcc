/*
 * Paints the label's text itself, cut in the middle to end half a character short of the control
 * named by roomEnd_, which is looked up at each paint.
 */
#include "gui/path_label.h"

#include <QPainter>

namespace zephrane {

PathLabel::PathLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void PathLabel::paintEvent(QPaintEvent*) {
    const QWidget* end = parentWidget() ? parentWidget()->findChild<QWidget*>(roomEnd_) : nullptr;
    const int gap = fontMetrics().averageCharWidth() / 2;
    // With the label at x 10, the control at 210 and a gap of 3, the text gets 197 pixels.
    const int room = end && end->x() > x() ? end->x() - x() - gap : width();
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(QRect(0, 0, qMin(room, width()), height()), int(alignment()),
                     fontMetrics().elidedText(text(), Qt::ElideMiddle, room));
}

}  // namespace zephrane
