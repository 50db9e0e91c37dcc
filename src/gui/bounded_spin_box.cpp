/*
 * Holds typed, stepped and shown values to the box's own bounds, with shown_ recording the last
 * value already dealt with.
 */
#include "gui/bounded_spin_box.h"

#include <algorithm>
#include <limits>

namespace zephrane {

BoundedSpinBox::BoundedSpinBox(QWidget* parent) : QSpinBox(parent) {
    // Qt's own range never clamps; the bounds above do.
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    connect(this, &QSpinBox::editingFinished, this, [this] {
        setValue(clamped(value()));
        // Leaving the box unchanged ends here, and so does a typed 150 cut to an upper bound of
        // 100 when 100 was already shown.
        if (value() == shown_) return;
        shown_ = value();
        emit valueEntered(value());
    });
}

int BoundedSpinBox::clamped(int value) const {
    if (lower_ == upper_) return value;
    if (value < lower_) return lower_;
    if (value > upper_) return upper_;
    return value;
}

void BoundedSpinBox::showValue(int value) {
    setValue(clamped(value));
    shown_ = this->value();
}

void BoundedSpinBox::stepBy(int steps) {
    constexpr qint64 lowest = std::numeric_limits<int>::min();
    constexpr qint64 highest = std::numeric_limits<int>::max();
    // Added in 64 bits, as a step up from the highest int would overflow.
    setValue(clamped(int(std::clamp(qint64(value()) + steps, lowest, highest))));
    shown_ = value();
    emit stepped(steps);
}

}  // namespace zephrane
