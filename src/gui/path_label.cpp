/*
 * Fits the label's path into the space left of a neighbouring control and draws it. Each paint
 * measures the room afresh and tries ever shorter forms of the path in the label's font, from the
 * whole path down to a name cut in its middle. Only the drawn text is shortened; text() keeps the
 * full path.
 */
#include "gui/path_label.h"

#include <QPainter>

namespace zephrane {

PathLabel::PathLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

int PathLabel::room() const {
    // The x positions are comparable only when the named control and the label share a parent.
    // Without such a control to the right, the label's own width is the room.
    const QWidget* end = parentWidget() ? parentWidget()->findChild<QWidget*>(roomEnd_) : nullptr;
    const int gap = fontMetrics().averageCharWidth() / 2;
    return end && end->x() > x() ? end->x() - x() - gap : width();
}

QString PathLabel::shownText() const {
    const QFontMetrics metrics = fontMetrics();
    const int room = this->room();
    const QString path = text();
    const auto fits = [&](const QString& shown) {
        return metrics.horizontalAdvance(shown) <= room;
    };
    if (fits(path)) return path;
    // The last name, a folder's with its closing "/", stays whole; folders are left out from the
    // end, whole: "/tmp/charts/…/emoji-chart.csv".
    const bool folder = path.endsWith(u'/') && path.size() > 1;
    const QString base = folder ? path.chopped(1) : path;
    const qsizetype slash = base.lastIndexOf(u'/');
    if (slash < 0) return metrics.elidedText(path, Qt::ElideMiddle, room);
    const QString name = path.mid(slash);  // "/emoji-chart.csv", "/pics/"
    const QStringList folders = base.left(slash).split(u'/');
    // For "/tmp/charts/a/b.csv" the folders are "", "tmp", "charts" and "a": kept starts at 3,
    // giving "/tmp/charts/…/b.csv", and ends at 1, giving "/…/b.csv".
    for (qsizetype kept = folders.size() - 1; kept > 0; --kept) {
        const QString shown = folders.first(kept).join(u'/') + QStringLiteral("/\u2026") + name;
        if (fits(shown)) return shown;
    }
    const QString shown = u'\u2026' + name;
    if (fits(shown)) return shown;
    // Not even the name fits: it is cut in its middle, after "…/".
    return u'\u2026' +
           metrics.elidedText(name, Qt::ElideMiddle,
                              room - metrics.horizontalAdvance(QStringLiteral("\u2026")));
}

void PathLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(QRect(0, 0, qMin(room(), width()), height()), int(alignment()), shownText());
}

}  // namespace zephrane
