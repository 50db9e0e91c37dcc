#pragma once

#include "core/data_packet.h"
#include "core/field.h"
#include "core/record_set_observer.h"
#include "core/value.h"

#include <QString>

#include <optional>
#include <vector>

namespace zephrane {

// A text as a field of the given kind stores it: an integer parsed (the empty text is null), a
// text up to its first NUL in UTF-8 and cut to the field's width at a character boundary.
// `whole` tells whether nothing was cut.
Value valueOfText(const FieldDef& field, QStringView text, bool* whole);

enum class RecordSetState { Inactive, Browse, Edit, Insert };

// An in-memory record set: declared fields, records, a current record and the browse, edit and
// insert states. Failures are errors whose message starts with the set's name and ": ".
//
// Order: a record being inserted is shown before the record that was current; once posted it
// joins the end of the set, so that records keep the order in which they were added.
class RecordSet {
  public:
    // A set without declared fields takes them from the packets it opens from.
    RecordSet(QString name, std::vector<FieldDef> declared);
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    const QString& name() const { return name_; }

    // Fields: the declared ones; a set without declarations takes them from what it loads.
    int fieldCount() const { return int(fields_.size()); }
    const FieldDef& field(int index) const { return fields_[size_t(index)]; }
    const std::vector<FieldDef>& fields() const { return fields_; }
    int findField(QStringView name) const;    // -1 when there is none
    int fieldByName(QStringView name) const;  // fails with "Field '%s' not found"

    // Life cycle.
    bool isActive() const { return state_ != RecordSetState::Inactive; }
    RecordSetState state() const { return state_; }
    void create();  // an empty set of the declared fields, opened
    void open();
    void close();
    void removeAll();
    void openFrom(DataPacket packet);
    // How a packet's fields back the set's: for each field of the set, the packet's column,
    // and in `fields` the set's fields as opening from that packet makes them. Fails as
    // openFrom does when a declared field is missing or of another kind.
    std::vector<int> fieldSources(const std::vector<FieldDef>& stored,
                                  std::vector<FieldDef>* fields) const;

    // Records as a grid shows them: the stored ones plus a record being inserted.
    int rowCount() const;
    int currentRow() const;  // -1 when there is no current record
    const Value& valueAt(int row, int field) const;
    const std::vector<Record>& storedRecords() const { return records_; }

    // Navigation; each posts a changed record first and discards an unchanged one.
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int row);

    // Editing.
    void edit();
    void insert();
    void post();
    void cancel();
    // Posts a record being edited or inserted when a value of it changed, drops it otherwise.
    void postPending();

    // The current record's fields.
    const Value& fieldValue(int field) const;
    QString fieldText(int field) const;
    QByteArray readBlob(int field) const;
    void setFieldValue(int field, Value value);
    // Returns false when the text did not fit the field's width and was cut.
    bool setFieldText(int field, QStringView text);
    void setFieldInteger(int field, qint32 number);
    void setFieldBytes(int field, QByteArray bytes);

    void addObserver(RecordSetObserver* observer);
    void removeObserver(RecordSetObserver* observer);

  private:
    [[noreturn]] void fail(const QString& message) const;
    void requireActive() const;
    void requireEditing() const;
    void setCurrent(int index);
    void finishEditing(RecordSetState was);
    template <typename Event>
    void notify(Event event);

    QString name_;
    std::vector<FieldDef> declared_;
    std::vector<FieldDef> fields_;
    std::vector<Record> records_;
    bool holdsData_ = false;  // kept through close, so that the set can open again
    RecordSetState state_ = RecordSetState::Inactive;
    int current_ = -1;  // index into records_; for an insert, where the new record is shown
    Record buffer_;     // the record being edited or inserted
    bool modified_ = false;
    std::vector<RecordSetObserver*> observers_;
};

}  // namespace zephrane
