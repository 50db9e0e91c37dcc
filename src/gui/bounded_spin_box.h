#pragma once

#include "gui/bound_controls.h"

#include <QSpinBox>

namespace zephrane {

// An integer spin box with bounds of its own: a value put into it becomes the lower bound when
// below it and the upper bound when above it, unless the two bounds are equal, in which case it
// is taken as it is. Changing a bound does not change the shown value.
class BoundedSpinBox : public QSpinBox, public IntegerControl {
    Q_OBJECT
    Q_PROPERTY(int lowerBound READ lowerBound WRITE setLowerBound)
    Q_PROPERTY(int upperBound READ upperBound WRITE setUpperBound)

  public:
    explicit BoundedSpinBox(QWidget* parent = nullptr);

    int lowerBound() const { return lower_; }
    int upperBound() const { return upper_; }
    void setLowerBound(int bound) { lower_ = bound; }
    void setUpperBound(int bound) { upper_ = bound; }

    int clamped(int value) const;
    void showValue(int value) override;
    void stepBy(int steps) override;

  signals:
    // The user stepped the value (arrows, keys, wheel), by so many steps.
    void stepped(int steps);
    // The user typed a value and entered it (Enter, or leaving the box).
    void valueEntered(int value);

  private:
    int lower_ = 0;
    int upper_ = 0;
    int shown_ = 0;  // the value last shown or stepped to, to tell a value the user entered
};

}  // namespace zephrane
