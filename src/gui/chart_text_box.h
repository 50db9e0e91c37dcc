#pragma once

#include <QPlainTextEdit>

#include <memory>

class QThread;

namespace zephrane {

// The chart's text box. A chart of a few megabytes takes the box a second to lay into its
// document, so a long paste is not inserted at once: the box tells what its text would then be
// (largePaste), and takes the document built from it elsewhere (takeDocument). Undo, once the
// taken document has nothing of its own to undo, brings back the text from before the paste.
class ChartTextBox : public QPlainTextEdit {
    Q_OBJECT

  public:
    using QPlainTextEdit::QPlainTextEdit;
    ~ChartTextBox() override;

    // A paste of this many characters or more goes through largePaste.
    static constexpr qsizetype largePasteChars = 256 * 1024;

    // A document holding `text` as the box would, built on any thread and handed to `owner`,
    // the thread of the box that is to take it.
    static std::unique_ptr<QTextDocument> buildDocument(const QString& text, const QFont& font,
                                                        QThread* owner);
    // Shows `document` in place of the box's own, which Undo can bring back.
    void takeDocument(std::unique_ptr<QTextDocument> document);
    // Shows a text that is not the user's edit: nothing before it can be undone.
    void showText(const QString& text);

  signals:
    void largePaste(const QString& text);

  protected:
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void show(std::unique_ptr<QTextDocument> document);

    std::unique_ptr<QTextDocument> shown_;    // the document shown, when it is one taken
    std::unique_ptr<QTextDocument> earlier_;  // the one before the last taken, for Undo
};

}  // namespace zephrane
