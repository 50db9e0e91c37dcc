#pragma once

#include "core/record_set.h"
#include "gui/bound_controls.h"

namespace zephrane {

// Shows an integer field of the current record in a control, one way: null shows as 0, and
// nothing done in the control reaches the set.
class PropertyLink : public RecordSetObserver {
  public:
    PropertyLink(RecordSet& set, const QString& fieldName, IntegerControl& control);
    ~PropertyLink() override;
    PropertyLink(const PropertyLink&) = delete;
    PropertyLink& operator=(const PropertyLink&) = delete;

  private:
    void structureChanged() override { refresh(); }
    void currentChanged() override { refresh(); }
    void fieldChanged(int field) override;
    void refresh();

    RecordSet& set_;
    QString fieldName_;
    IntegerControl& control_;
};

}  // namespace zephrane
