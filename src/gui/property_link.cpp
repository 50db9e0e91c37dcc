/*
 * Observes the set from construction to destruction, so set and control must both outlive the
 * link, and copies the field's value into the control at each relevant notice.
 */
#include "gui/property_link.h"

namespace zephrane {

PropertyLink::PropertyLink(RecordSet& set, const QString& fieldName, IntegerControl& control)
    : set_(set), fieldName_(fieldName), control_(control) {
    set_.addObserver(this);
}

PropertyLink::~PropertyLink() {
    set_.removeObserver(this);
}

void PropertyLink::fieldChanged(int field) {
    if (field == set_.findField(fieldName_)) refresh();
}

void PropertyLink::refresh() {
    const int field = set_.findField(fieldName_);
    // Without the field or a current record, the control keeps its last value.
    if (field < 0 || set_.currentRow() < 0) return;
    const Value& value = set_.fieldValue(field);
    control_.showValue(value.isInteger() ? value.integer() : 0);
}

}  // namespace zephrane
