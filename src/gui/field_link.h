#pragma once

#include "core/record_set.h"
#include "gui/bound_controls.h"

namespace zephrane {

// Keeps an edit control in step with one field of a record set's current record, both ways.
// The control reports the user's doings: a changed text, Enter, Esc, and losing the focus. A
// picture field is shown by its kind and size, in a control the user cannot type into.
class FieldLink : public RecordSetObserver {
  public:
    FieldLink(RecordSet& set, const QString& fieldName, TextControl& control, bool enterWrites);
    ~FieldLink() override;
    FieldLink(const FieldLink&) = delete;
    FieldLink& operator=(const FieldLink&) = delete;

    // Whether a typed character is taken; integer fields take only "+", "-" and digits.
    bool acceptsCharacter(QChar character) const;
    bool enterWrites() const { return enterWrites_; }
    bool hasPendingText() const { return pending_; }

    // The user changed the text: the first change starts editing the current record, or inserts
    // one into an empty set. Nothing happens while the set is closed.
    void textEdited();
    // Writes a pending text into the field (Enter, focus loss). Fails when the text does not fit
    // the field; the text then stays pending.
    void writeField();
    // Puts the field's text back into the control (Esc); the record stays in editing.
    void restoreText();

  private:
    void structureChanged() override;
    void currentChanged() override;
    void fieldChanged(int field) override;
    void updateRecord() override;

    void refresh();
    QString displayText() const;

    RecordSet& set_;
    QString fieldName_;
    TextControl& control_;
    bool enterWrites_;
    bool pending_ = false;
    bool starting_ = false;
};

}  // namespace zephrane
