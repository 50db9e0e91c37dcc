#include "gui/cell_tool_tip.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace zephrane {

QString plainToolTip(const QString& text) {
    // A tip that looks like markup would be read as markup: escaped inside a paragraph that
    // keeps white space, it shows as it stands.
    return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(text.toHtmlEscaped());
}

bool showCutTextTip(QAbstractItemView& view, QHelpEvent* event) {
    const QModelIndex index = view.indexAt(event->pos());
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect cell = view.visualRect(index);
    // The cell's text is drawn with a small margin on either side.
    const int margin =
        2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
    if (!index.isValid() || text.isEmpty() ||
        view.fontMetrics().horizontalAdvance(text) + margin <= cell.width()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(event->globalPos(), plainToolTip(text), view.viewport(), cell);
    return true;
}

}  // namespace zephrane
