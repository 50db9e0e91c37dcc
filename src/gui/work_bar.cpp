/*
 * Keeps a progress bar's wording and asks for a repaint when it changes.
 */
#include "gui/work_bar.h"

namespace zephrane {

void WorkBar::showText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
}

}  // namespace zephrane
