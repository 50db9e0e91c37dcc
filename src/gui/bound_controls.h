#pragma once

#include <QString>

namespace zephrane {

// A control that shows and edits text, as a binding sees it.
class TextControl {
  public:
    virtual ~TextControl() = default;
    virtual QString text() const = 0;
    // Shows a text without it counting as the user's edit.
    virtual void showText(const QString& text) = 0;
};

// A control that shows an integer, as a one-way binding sees it.
class IntegerControl {
  public:
    virtual ~IntegerControl() = default;
    virtual void showValue(int value) = 0;
};

}  // namespace zephrane
