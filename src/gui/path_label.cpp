#include "gui/path_label.h"

#include <QPainter>

namespace zephrane {

PathLabel::PathLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

int PathLabel::room() const {
    const QWidget* end = parentWidget() ? parentWidget()->findChild<QWidget*>(roomEnd_) : nullptr;
    const int gap = fontMetrics().averageCharWidth() / 2;
    return end && end->x() > x() ? end->x() - x() - gap : width();
}

QString PathLabel::shownText() const {
    const QFontMetrics metrics = fontMetrics();
    const int room = this->room();
    const QString path = text();
    if (metrics.horizontalAdvance(path) <= room) return path;
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash > 0) {
        const QString name = path.mid(slash);  // with its "/"
        // Room for the folders' start and "…", or the name is cut too.
        const int folders = room - metrics.horizontalAdvance(name);
        if (folders > metrics.horizontalAdvance(QStringLiteral("/\u2026")) * 2)
            return metrics.elidedText(path.left(slash), Qt::ElideRight, folders) + name;
    }
    return metrics.elidedText(path, Qt::ElideMiddle, room);
}

void PathLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(QRect(0, 0, qMin(room(), width()), height()), int(alignment()), shownText());
}

}  // namespace zephrane
