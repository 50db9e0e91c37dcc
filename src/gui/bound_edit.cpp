#include "gui/bound_edit.h"

#include "gui/action_runner.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <limits>

namespace zephrane {

BoundEdit::BoundEdit(QLineEdit* edit, RecordSet& set, const QString& fieldName, bool enterWrites,
                     ActionRunner& runner)
    : QObject(edit), lineEdit_(edit), control_(edit), runner_(runner) {
    // A line edit keeps 32,767 characters unless told otherwise, and a field may hold more: the
    // rest would be lost when the edit's text is written back.
    edit->setMaxLength(std::numeric_limits<int>::max());
    link_ = std::make_unique<FieldLink>(set, fieldName, *this, enterWrites);
    connect(edit, &QLineEdit::textEdited, this, &BoundEdit::userEdited);
    edit->installEventFilter(this);
}

BoundEdit::BoundEdit(QPlainTextEdit* memo, RecordSet& set, const QString& fieldName,
                     bool enterWrites, ActionRunner& runner)
    : QObject(memo), memo_(memo), control_(memo), runner_(runner) {
    link_ = std::make_unique<FieldLink>(set, fieldName, *this, enterWrites);
    connect(memo, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_) userEdited();
    });
    memo->installEventFilter(this);
}

BoundEdit::~BoundEdit() = default;

QString BoundEdit::text() const {
    return lineEdit_ ? lineEdit_->text() : memo_->toPlainText();
}

void BoundEdit::showText(const QString& text) {
    showing_ = true;
    if (lineEdit_) {
        lineEdit_->setText(text);
        lineEdit_->setCursorPosition(0);  // a long value shows its start
    } else
        memo_->setPlainText(text);
    showing_ = false;
}

void BoundEdit::userEdited() {
    runner_.run([this] { link_->textEdited(); });
}

bool BoundEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != control_) return false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && link_->enterWrites()) {
            runner_.run([this] { link_->writeField(); });
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            link_->restoreText();
            return true;
        }
        const QString typed = key->text();
        if (typed.size() == 1 && typed[0].isPrint() && !(key->modifiers() & Qt::ControlModifier) &&
            !link_->acceptsCharacter(typed[0])) {
            QApplication::beep();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && link_->hasPendingText()) {
        // Leaving for another window, a menu or the error box itself is not leaving the edit.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !runner_.run([this] { link_->writeField(); }))
            runner_.refuseFocusChange(control_);
    }
    return false;
}

}  // namespace zephrane
