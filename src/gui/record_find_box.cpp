#include "gui/record_find_box.h"

#include <QKeyEvent>

namespace zephrane {

RecordFindBox::RecordFindBox(QWidget* parent) : QLineEdit(parent) {
    setClearButtonEnabled(true);
}

// Esc is the window's shortcut for stopping work; the box takes it first only while it has text
// to clear.
bool RecordFindBox::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !text().isEmpty()) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void RecordFindBox::keyPressEvent(QKeyEvent* event) {
    const bool back = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit walked(back ? -1 : 1);
            return;
        case Qt::Key_Down:
            emit walked(1);
            return;
        case Qt::Key_Up:
            emit walked(-1);
            return;
        case Qt::Key_Escape:
            if (!text().isEmpty()) {
                clear();
                return;
            }
            break;
        default:
            break;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace zephrane
