#pragma once

namespace zephrane {

// Receives a record set's notifications, synchronously, inside the operation that causes them.
class RecordSetObserver {
  public:
    virtual ~RecordSetObserver() = default;

    // About to be opened, closed, created, loaded or emptied; structureChanged follows.
    virtual void structureAboutToChange() {}
    // Opened, closed, created, loaded or emptied: fields, records and current record may all
    // differ.
    virtual void structureChanged() {}
    // Records are about to be added, removed or reordered; rowsChanged follows.
    virtual void rowsAboutToChange() {}
    // Records were added, removed or reordered.
    virtual void rowsChanged() {}
    // The values shown for one row changed.
    virtual void rowChanged(int /*row*/) {}
    // Another record became current, or the current record's values were put back.
    virtual void currentChanged() {}
    // One field of the current record was given a value.
    virtual void fieldChanged(int /*field*/) {}
    // Browse, edit or insert changed.
    virtual void stateChanged() {}
    // The set is about to post or move: write pending edits into the current record now. May
    // throw, which stops the post or move.
    virtual void updateRecord() {}
};

}  // namespace zephrane
