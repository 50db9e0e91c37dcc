#include "gui/chart_text_box.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

namespace zephrane {

ChartTextBox::~ChartTextBox() {
    // The box lets go of a taken document before the document goes.
    if (shown_) setDocument(nullptr);
}

std::unique_ptr<QTextDocument> ChartTextBox::buildDocument(const QString& text, const QFont& font,
                                                           QThread* owner) {
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    document->setDefaultFont(font);
    document->setPlainText(text);
    // The box's first look at a document visits every line's layout: each is made here instead.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        block.layout();
    document->moveToThread(owner);
    return document;
}

void ChartTextBox::takeDocument(std::unique_ptr<QTextDocument> document) {
    if (shown_) {
        earlier_ = std::move(shown_);
    } else {
        // The box's own document would go with the swap; it is kept for Undo instead.
        QTextDocument* own = this->document();
        own->setParent(nullptr);
        earlier_.reset(own);
    }
    show(std::move(document));
}

void ChartTextBox::showText(const QString& text) {
    earlier_.reset();
    setPlainText(text);
}

void ChartTextBox::show(std::unique_ptr<QTextDocument> document) {
    // A new font lays out every line again: only when the box's font changed since.
    if (document->defaultFont() != font()) document->setDefaultFont(font());
    setDocument(document.get());
    shown_ = std::move(document);
    moveCursor(QTextCursor::End);
    emit textChanged();
}

// The text is taken once, and inserted here: each look at a clipboard's data may fetch it from its
// owner again, and an owner that served it once and left has nothing on a second look, where
// Qt's own insertion would read data the clipboard dropped. A clipboard without text pastes
// nothing.
void ChartTextBox::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source) return;
    const QString pasted = source->text();
    if (pasted.isEmpty()) return;
    if (pasted.size() < largePasteChars) {
        insertPlainText(pasted);
        ensureCursorVisible();
        return;
    }
    const QTextCursor cursor = textCursor();
    if (cursor.selectionStart() == 0 && cursor.selectionEnd() >= document()->characterCount() - 1)
        return emit largePaste(pasted);  // in place of the whole text, as a chart is pasted
    QString text = document()->toRawText();
    text.replace(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), pasted);
    emit largePaste(text);
}

void ChartTextBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Undo) && earlier_ && !document()->isUndoAvailable() &&
        !isReadOnly()) {
        std::unique_ptr<QTextDocument> earlier = std::move(earlier_);
        show(std::move(earlier));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace zephrane
