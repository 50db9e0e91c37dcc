#pragma once

#include <QComboBox>

#include <functional>

namespace zephrane {

// A combo box with editable text that completes what is typed: after each typed character the
// first item, in list order, that begins with the text the character makes (letter case
// ignored) becomes the chosen item, its text filled in and the part not typed selected; when no
// item begins so, the first item that begins with the character itself is chosen. Backspace
// clears the choice; any other text that is not an item's leaves no item chosen.
class VendorComboBox : public QComboBox {
    Q_OBJECT
    // The text shown while no item is chosen, as the box starts.
    Q_PROPERTY(QString initialText READ initialText WRITE setInitialText)

  public:
    explicit VendorComboBox(QWidget* parent = nullptr);

    QString initialText() const { return initialText_; }
    void setInitialText(const QString& text);
    // The items to choose from; no item is chosen, and the initial text shows.
    void setChoices(const QStringList& items);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool handleKey(QKeyEvent* key, const std::function<void()>& edit);
    bool completeTyped(const QString& typed);
    void clearChoiceKeepingText();
    void choiceFromEditedText();
    int firstItemStartingWith(const QString& text) const;

    QString initialText_;
};

}  // namespace zephrane
