/*
 * Carries text and keys between a Qt edit control and a FieldLink. The control's change signals
 * bring the user's edits in through userEdited(), an event filter sees keys and loss of focus
 * before the control does, and the link's texts come back through showText(). Edits and writes run
 * through the action runner, whose result decides whether focus may leave. For a line edit,
 * before_, the control's text and after_ together make up the value, so showWindow() sets all
 * three.
 */
#include "gui/bound_edit.h"

#include "gui/action_runner.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <limits>

namespace zephrane {

BoundEdit::BoundEdit(QLineEdit* edit, RecordSet& set, const QString& fieldName, bool enterWrites,
                     ActionRunner& runner)
    : QObject(edit), lineEdit_(edit), control_(edit), runner_(runner) {
    // A line edit keeps 32,767 characters unless told otherwise, and a field may hold more: the
    // rest would be lost when the edit's text is written back.
    edit->setMaxLength(std::numeric_limits<int>::max());
    // The link has to exist before the signal and the filter are joined, as both handlers use
    // link_ without a check.
    link_ = std::make_unique<FieldLink>(set, fieldName, *this, enterWrites);
    connect(edit, &QLineEdit::textEdited, this, &BoundEdit::userEdited);
    edit->installEventFilter(this);
}

BoundEdit::BoundEdit(QPlainTextEdit* memo, RecordSet& set, const QString& fieldName,
                     bool enterWrites, ActionRunner& runner)
    : QObject(memo), memo_(memo), control_(memo), runner_(runner) {
    link_ = std::make_unique<FieldLink>(set, fieldName, *this, enterWrites);
    // Unlike textEdited, textChanged is also sent when the program sets the text, so showing_
    // keeps showText() from being taken for typing.
    connect(memo, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_) userEdited();
    });
    memo->installEventFilter(this);
}

BoundEdit::~BoundEdit() = default;

QString BoundEdit::text() const {
    return lineEdit_ ? before_ + lineEdit_->text() + after_ : memo_->toPlainText();
}

void BoundEdit::showText(const QString& text) {
    showing_ = true;
    if (lineEdit_)
        showWindow(text, 0);  // a long value shows its start
    else
        memo_->setPlainText(text);
    showing_ = false;
}

void BoundEdit::showWindow(const QString& whole, qsizetype cursor) {
    // The cursor sits mid-window except near the value's ends: for 10,000 characters, cursor 5,000
    // gives 2,952 to 7,048 with the cursor at 2,048 in the edit, and cursor 0 gives 0 to 4,096. A
    // value of at most windowChars fits whole and leaves before_ and after_ empty.
    qsizetype start = std::clamp<qsizetype>(cursor - windowChars / 2, 0,
                                            qMax<qsizetype>(0, whole.size() - windowChars));
    qsizetype end = qMin(start + windowChars, whole.size());
    // A window's ends never part the two halves of a character.
    if (start > 0 && whole[start].isLowSurrogate()) --start;
    if (end < whole.size() && whole[end].isLowSurrogate()) ++end;
    before_ = whole.first(start);
    after_ = whole.sliced(end);
    lineEdit_->setText(whole.sliced(start, end - start));  // not the user's edit: no textEdited
    lineEdit_->setCursorPosition(int(cursor - start));
}

void BoundEdit::followCursor(const QKeyEvent& key) {
    if (!lineEdit_ || (before_.isEmpty() && after_.isEmpty())) return;
    const qsizetype at = lineEdit_->cursorPosition();
    const bool home = key.key() == Qt::Key_Home || key.matches(QKeySequence::MoveToStartOfLine) ||
                      key.matches(QKeySequence::SelectStartOfLine);
    const bool end = key.key() == Qt::Key_End || key.matches(QKeySequence::MoveToEndOfLine) ||
                     key.matches(QKeySequence::SelectEndOfLine);
    if (home && !before_.isEmpty()) {
        showWindow(text(), 0);
    } else if (end && !after_.isEmpty()) {
        const QString whole = text();
        showWindow(whole, whole.size());
    } else if (key.key() == Qt::Key_Left && at == 0 && !before_.isEmpty()) {
        // The line edit still handles the key afterwards, so the cursor keeps its place in the
        // value here: Left at the edge of a window starting at 2,952 moves the window's start to
        // 904 with the cursor at 2,048, and the edit then steps to 2,951.
        showWindow(text(), before_.size());
    } else if (key.key() == Qt::Key_Right && at == lineEdit_->text().size() && !after_.isEmpty()) {
        showWindow(text(), before_.size() + at);
    }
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
        followCursor(*key);
        const QString typed = key->text();
        if (typed.size() == 1 && typed[0].isPrint() && !(key->modifiers() & Qt::ControlModifier) &&
            !link_->acceptsCharacter(typed[0])) {
            QApplication::beep();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && link_->hasPendingText()) {
        // Leaving for another window, a menu or the error box itself is not leaving the edit.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The write is tried only for the other reasons, and only a failed one refuses the change;
        // the control gets the event either way.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !runner_.run([this] { link_->writeField(); }))
            runner_.refuseFocusChange(control_);
    }
    return false;
}

}  // namespace zephrane
