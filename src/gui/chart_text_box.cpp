#include "gui/chart_text_box.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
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
    document->setDefaultFont(font());
    setDocument(document.get());
    shown_ = std::move(document);
    moveCursor(QTextCursor::End);
    emit textChanged();
}

void ChartTextBox::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source->hasText() || source->text().size() < largePasteChars)
        return QPlainTextEdit::insertFromMimeData(source);
    const QTextCursor cursor = textCursor();
    QString text = document()->toRawText();
    text.replace(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(),
                 source->text());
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
