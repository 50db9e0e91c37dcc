#include "gui/vendor_combo_box.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace zephrane {

VendorComboBox::VendorComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &VendorComboBox::choiceFromEditedText);
}

void VendorComboBox::setInitialText(const QString& text) {
    initialText_ = text;
    setCurrentIndex(-1);
    lineEdit()->setText(text);
}

void VendorComboBox::setChoices(const QStringList& items) {
    clear();
    addItems(items);
    setInitialText(initialText_);
}

int VendorComboBox::firstItemStartingWith(const QString& text) const {
    if (text.isEmpty()) return -1;
    for (int item = 0; item < count(); ++item) {
        if (itemText(item).startsWith(text, Qt::CaseInsensitive)) return item;
    }
    return -1;
}

void VendorComboBox::clearChoiceKeepingText() {
    if (currentIndex() < 0) return;
    const QString text = lineEdit()->text();
    const int cursor = lineEdit()->cursorPosition();
    setCurrentIndex(-1);
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(cursor);
}

// The typed character takes the place of the selected text; an item that begins with the
// result is chosen and completes it. Failing that, a character that begins an item chooses that
// item on its own, wherever the cursor stood: a letter typed after a chosen name picks the vendor
// it begins rather than leaving a text that names none.
bool VendorComboBox::completeTyped(const QString& typed) {
    QLineEdit* edit = lineEdit();
    QString text = edit->text();
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    text.replace(start, int(edit->selectedText().size()), typed);
    QString prefix = text.left(start + typed.size());
    int item = text == prefix ? firstItemStartingWith(text) : -1;
    if (item < 0) {
        prefix = typed;
        item = firstItemStartingWith(typed);
    }
    if (item < 0) return false;
    setCurrentIndex(item);
    edit->setText(itemText(item));
    edit->setSelection(int(itemText(item).size()), -int(itemText(item).size() - prefix.size()));
    return true;
}

// After an edit that completion did not take: an exact item text keeps its item, anything else
// leaves no item chosen.
void VendorComboBox::choiceFromEditedText() {
    const int exact = findText(lineEdit()->text(), Qt::MatchFixedString);
    if (exact >= 0)
        setCurrentIndex(exact);
    else
        clearChoiceKeepingText();
}

// Keys reach the box while it has the focus, which it keeps for its text; a key sent to the
// text itself passes the filter below. Either way the same rules hold.
bool VendorComboBox::handleKey(QKeyEvent* key, const std::function<void()>& edit) {
    if (key->key() == Qt::Key_Backspace) {
        // Let the text lose its character first, then drop the choice.
        edit();
        clearChoiceKeepingText();
        return true;
    }
    const QString typed = key->text();
    const bool printable = typed.size() == 1 && typed[0].isPrint() &&
                           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    return printable && completeTyped(typed);
}

void VendorComboBox::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event, [this, event] { QComboBox::keyPressEvent(event); }))
        QComboBox::keyPressEvent(event);
}

bool VendorComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        if (handleKey(static_cast<QKeyEvent*>(event), [this, event] { lineEdit()->event(event); }))
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}

}  // namespace zephrane
