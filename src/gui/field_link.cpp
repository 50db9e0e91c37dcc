/*
 * Keeps a text control and one field of a record set in step, with pending_ marking typed text not
 * yet written. The first edit puts the set into edit mode, writeField() stores the text, and
 * refresh() shows the field again once nothing is pending.
 */
#include "gui/field_link.h"

#include "gui/picture_description.h"

namespace zephrane {

FieldLink::FieldLink(RecordSet& set, const QString& fieldName, TextControl& control,
                     bool enterWrites)
    : set_(set), fieldName_(fieldName), control_(control), enterWrites_(enterWrites) {
    set_.addObserver(this);
}

FieldLink::~FieldLink() {
    set_.removeObserver(this);
}

// Judges one character without its place: for an Integer field "1-2" passes, while "1.5" stops at
// the point.
bool FieldLink::acceptsCharacter(QChar character) const {
    const int field = set_.findField(fieldName_);
    if (field < 0 || set_.field(field).kind != FieldKind::Integer) return true;
    return (character >= u'0' && character <= u'9') || character == u'+' || character == u'-';
}

void FieldLink::textEdited() {
    if (pending_ || !set_.isActive()) return;
    pending_ = true;
    // Keeps a currentChanged() that arrives during edit() from dropping the text just typed.
    starting_ = true;
    try {
        set_.edit();
    } catch (...) {
        starting_ = false;
        pending_ = false;
        refresh();
        throw;
    }
    starting_ = false;
}

void FieldLink::writeField() {
    if (!pending_) return;
    if (!set_.isActive()) {
        pending_ = false;
        return;
    }
    const int field = set_.fieldByName(fieldName_);
    set_.edit();
    set_.setFieldText(field, control_.text());
    // Cleared only after the store, so text that setFieldText() refuses by throwing stays pending
    // for another try.
    pending_ = false;
    refresh();
}

void FieldLink::restoreText() {
    pending_ = false;
    refresh();
}

void FieldLink::structureChanged() {
    pending_ = false;
    refresh();
}

void FieldLink::currentChanged() {
    if (starting_) return;
    pending_ = false;
    refresh();
}

void FieldLink::fieldChanged(int field) {
    if (field == set_.findField(fieldName_)) refresh();
}

void FieldLink::updateRecord() {
    writeField();
}

void FieldLink::refresh() {
    // Typed text outranks the stored value, so notifications can't overwrite it.
    if (pending_) return;
    control_.showText(displayText());
}

QString FieldLink::displayText() const {
    const int field = set_.findField(fieldName_);
    if (field < 0 || set_.currentRow() < 0) return QString();
    if (isBlobKind(set_.field(field).kind))
        return describePicture(set_.readBlob(field), PictureLines::Two);
    return set_.fieldText(field);
}

}  // namespace zephrane
