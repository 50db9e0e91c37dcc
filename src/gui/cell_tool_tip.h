#pragma once

#include <QString>

class QAbstractItemView;
class QHelpEvent;

namespace zephrane {

// A text from data as a tool tip shows it: plain, never read as markup.
QString plainToolTip(const QString& text);

// Shows the whole text of the cell under a tool-tip request when the cell is too narrow for it,
// and hides any tip otherwise. Returns whether the request was answered.
bool showCutTextTip(QAbstractItemView& view, QHelpEvent* event);

}  // namespace zephrane
