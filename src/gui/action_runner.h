#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace zephrane {

// The one place that runs the window's actions. A failure ends the action where it happened,
// with nothing rolled back, and shows its message in a modal error box. No exception leaves
// through Qt's event handling.
class ActionRunner {
  public:
    explicit ActionRunner(QWidget* owner) : owner_(owner) {}

    // Runs an action; returns false when it failed.
    bool run(const std::function<void()>& action) const;

    // A control refused to give up the focus because its text could not be written: the focus
    // goes back to it once the event in hand is over, and until then mouse presses elsewhere
    // are to be ignored.
    void refuseFocusChange(QWidget* keeper);
    bool focusChangeRefused() const { return focusRefused_; }

    // The box's title: the program file's name up to its first ".", every character after the
    // first in lower case.
    static QString boxTitle();
    // A message as the box shows it: a "." is added after a last character that sorts after ".".
    static QString shownMessage(const QString& message);

  private:
    void showError(const QString& message) const;

    QWidget* owner_;
    bool focusRefused_ = false;
};

}  // namespace zephrane
