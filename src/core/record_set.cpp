/*
 * Keeps records in memory behind a small state machine: Inactive, Browse, Edit and Insert. Edits
 * are written to buffer_, a separate copy, and reach records_ only when post moves the buffer
 * there; cancel just drops it. Navigation goes through postPending first, so a move leaves no
 * half-edited record behind. Observers are told inside the operation, with an about-to-change
 * event before rows or structure change and its counterpart after. In Browse, current_ is -1
 * exactly when there are no records, which lets edit index records_ without another check.
 */
#include "core/record_set.h"

#include "core/error.h"
#include "core/integer_text.h"

#include <algorithm>
#include <limits>

namespace zephrane {
namespace {

const Value nullValue;

// Keeps at most `width` bytes of UTF-8, never cutting a character in two.
QByteArray cutUtf8(QByteArray bytes, int width, bool* whole) {
    *whole = bytes.size() <= width;
    if (*whole) return bytes;
    // The cut moves back while the first dropped byte continues a character: for 61 C3 A9 and
    // width 2, bytes[2] is A9, so end becomes 1 and only 61 stays. Reading bytes[end] is in range
    // because the size exceeds the width here.
    qsizetype end = width;
    while (end > 0 && (static_cast<uchar>(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

// Keeps at most `width` UTF-16 units, never cutting a surrogate pair in two.
QStringView cutUtf16(QStringView text, int width, bool* whole) {
    *whole = text.size() <= width;
    if (*whole) return text;
    qsizetype end = width;
    if (end > 0 && text[end - 1].isHighSurrogate()) --end;
    return text.first(end);
}

QStringView upToNul(QStringView text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.first(nul);
}

}  // namespace

// fields_ is copied from the member declared_, not from the parameter, which has been moved from
// by then; this needs declared_ to stand before fields_ in the class.
RecordSet::RecordSet(QString name, std::vector<FieldDef> declared)
    : name_(std::move(name)), declared_(std::move(declared)), fields_(declared_) {}

void RecordSet::fail(const QString& message) const {
    throw Error(QStringLiteral("%1: %2").arg(name_, message));
}

void RecordSet::requireActive() const {
    if (!isActive()) fail(QStringLiteral("Cannot perform this operation on a closed record set"));
}

void RecordSet::requireEditing() const {
    requireActive();
    if (state_ == RecordSetState::Browse) fail(QStringLiteral("No record is being edited"));
}

// By index, so that an observer may join or leave while being told.
template <typename Event>
void RecordSet::notify(Event event) {
    for (size_t index = 0; index < observers_.size(); ++index)
        event(*observers_[index]);
}

// The set keeps a bare pointer and does not own the observer, which must be removed before it is
// destroyed. One added twice is told twice, and removeObserver takes out both entries.
void RecordSet::addObserver(RecordSetObserver* observer) {
    observers_.push_back(observer);
}

void RecordSet::removeObserver(RecordSetObserver* observer) {
    std::erase(observers_, observer);
}

int RecordSet::findField(QStringView name) const {
    for (int index = 0; index < fieldCount(); ++index) {
        if (fields_[size_t(index)].name.compare(name, Qt::CaseInsensitive) == 0) return index;
    }
    return -1;
}

int RecordSet::fieldByName(QStringView name) const {
    const int index = findField(name);
    if (index < 0) fail(QStringLiteral("Field '%1' not found").arg(name));
    return index;
}

void RecordSet::create() {
    if (isActive()) fail(QStringLiteral("Cannot perform this operation on an open record set"));
    if (declared_.empty()) fail(QStringLiteral("The record set has no fields"));
    notify([](RecordSetObserver& o) { o.structureAboutToChange(); });
    fields_ = declared_;
    records_.clear();
    holdsData_ = true;
    current_ = -1;
    state_ = RecordSetState::Browse;
    notify([](RecordSetObserver& o) { o.structureChanged(); });
}

void RecordSet::open() {
    if (isActive()) return;
    if (!holdsData_) fail(QStringLiteral("There is nothing to open: nothing was loaded"));
    notify([](RecordSetObserver& o) { o.structureAboutToChange(); });
    current_ = records_.empty() ? -1 : 0;
    state_ = RecordSetState::Browse;
    notify([](RecordSetObserver& o) { o.structureChanged(); });
}

void RecordSet::close() {
    if (!isActive()) return;
    notify([](RecordSetObserver& o) { o.structureAboutToChange(); });
    // A pending edit is dropped, not posted. records_ and fields_ stay, as open needs them.
    buffer_.clear();
    modified_ = false;
    state_ = RecordSetState::Inactive;
    current_ = -1;
    notify([](RecordSetObserver& o) { o.structureChanged(); });
}

void RecordSet::removeAll() {
    requireActive();
    notify([](RecordSetObserver& o) { o.structureAboutToChange(); });
    buffer_.clear();
    modified_ = false;
    records_.clear();
    current_ = -1;
    state_ = RecordSetState::Browse;
    notify([](RecordSetObserver& o) { o.structureChanged(); });
}

std::vector<int> RecordSet::fieldSources(const std::vector<FieldDef>& stored,
                                         std::vector<FieldDef>* fields) const {
    std::vector<int> sources;  // for each field of the set, its column in the packet
    fields->clear();
    if (declared_.empty()) {
        *fields = stored;
        for (int column = 0; column < int(stored.size()); ++column)
            sources.push_back(column);
        return sources;
    }
    for (const FieldDef& wanted : declared_) {
        const auto found =
            std::find_if(stored.begin(), stored.end(), [&](const FieldDef& candidate) {
                return candidate.name.compare(wanted.name, Qt::CaseInsensitive) == 0;
            });
        if (found == stored.end()) fail(QStringLiteral("Field '%1' not found").arg(wanted.name));
        if (!sameKindGroup(wanted.kind, found->kind)) {
            fail(QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                     .arg(wanted.name, kindName(wanted.kind), kindName(found->kind)));
        }
        FieldDef def = wanted;
        if (isTextKind(def.kind)) def.width = std::min(def.width, found->width);
        fields->push_back(def);
        sources.push_back(int(found - stored.begin()));
    }
    return sources;
}

void RecordSet::openFrom(DataPacket packet) {
    // A packet whose fields do not fit fails here, before anything of the set changes.
    std::vector<FieldDef> fields;
    const std::vector<int> sources = fieldSources(packet.fields, &fields);

    // Each record takes the set's field order in its place, so that no second list of the
    // records stands beside the packet's while they move.
    std::vector<Record> records = std::move(packet.records);
    // Without declarations the sources are 0, 1, 2 and so on, so the records already have the
    // right order. Otherwise, with sources 2, 0, a stored record a, b, c becomes c, a.
    if (!declared_.empty()) {
        for (Record& stored : records) {
            Record record;
            record.reserve(sources.size());
            for (int source : sources)
                record.push_back(std::move(stored[size_t(source)]));
            stored = std::move(record);
        }
    }

    notify([](RecordSetObserver& o) { o.structureAboutToChange(); });
    buffer_.clear();
    modified_ = false;
    fields_ = std::move(fields);
    records_ = std::move(records);
    holdsData_ = true;
    current_ = records_.empty() ? -1 : 0;
    state_ = RecordSetState::Browse;
    notify([](RecordSetObserver& o) { o.structureChanged(); });
}

int RecordSet::rowCount() const {
    if (!isActive()) return 0;
    return int(records_.size()) + (state_ == RecordSetState::Insert ? 1 : 0);
}

int RecordSet::currentRow() const {
    return isActive() ? current_ : -1;
}

const Value& RecordSet::valueAt(int row, int field) const {
    if (!isActive() || field < 0 || field >= fieldCount()) return nullValue;
    if (state_ != RecordSetState::Browse && row == current_) return buffer_[size_t(field)];
    // Rows below the one being inserted are shifted by one: with three stored records and an
    // insert at row 1, row 1 shows buffer_, row 2 stored record 1 and row 3 stored record 2.
    const int stored = (state_ == RecordSetState::Insert && row > current_) ? row - 1 : row;
    if (stored < 0 || stored >= int(records_.size())) return nullValue;
    return records_[size_t(stored)][size_t(field)];
}

void RecordSet::setCurrent(int index) {
    current_ = index;
    notify([](RecordSetObserver& o) { o.currentChanged(); });
}

void RecordSet::first() {
    requireActive();
    postPending();
    setCurrent(records_.empty() ? -1 : 0);
}

void RecordSet::last() {
    requireActive();
    postPending();
    setCurrent(int(records_.size()) - 1);
}

void RecordSet::next() {
    requireActive();
    postPending();
    // An inserted record that postPending has just posted is already the last one, so the position
    // stays on it.
    if (current_ + 1 < int(records_.size())) setCurrent(current_ + 1);
}

void RecordSet::prior() {
    requireActive();
    postPending();
    if (current_ > 0) setCurrent(current_ - 1);
}

void RecordSet::moveTo(int row) {
    requireActive();
    postPending();
    // The row is checked after the pending record is settled, so it counts stored records only; a
    // row outside them is ignored.
    if (row >= 0 && row < int(records_.size())) setCurrent(row);
}

void RecordSet::edit() {
    requireActive();
    if (state_ != RecordSetState::Browse) return;
    if (records_.empty()) {
        insert();
        return;
    }
    // A copy, so that cancel can leave the stored record as it was.
    buffer_ = records_[size_t(current_)];
    modified_ = false;
    state_ = RecordSetState::Edit;
    notify([](RecordSetObserver& o) { o.stateChanged(); });
}

void RecordSet::insert() {
    requireActive();
    postPending();
    notify([](RecordSetObserver& o) { o.rowsAboutToChange(); });
    buffer_.assign(fields_.size(), Value());
    modified_ = false;
    // Only an empty set has no current record here; the new one is then shown at row 0. Otherwise
    // current_ stays, which puts the new record before the one that was current.
    if (current_ < 0) current_ = int(records_.size());
    state_ = RecordSetState::Insert;
    notify([](RecordSetObserver& o) { o.rowsChanged(); });
    notify([](RecordSetObserver& o) { o.stateChanged(); });
    notify([](RecordSetObserver& o) { o.currentChanged(); });
}

void RecordSet::post() {
    requireActive();
    if (state_ == RecordSetState::Browse) return;
    // Observers write their pending values into buffer_ now, while the state still allows it. One
    // that throws leaves the set in its editing state with the buffer kept.
    notify([](RecordSetObserver& o) { o.updateRecord(); });
    if (state_ == RecordSetState::Insert) {
        notify([](RecordSetObserver& o) { o.rowsAboutToChange(); });
        records_.push_back(std::move(buffer_));
        current_ = int(records_.size()) - 1;
        finishEditing(RecordSetState::Insert);
    } else {
        records_[size_t(current_)] = std::move(buffer_);
        finishEditing(RecordSetState::Edit);
    }
}

void RecordSet::cancel() {
    requireActive();
    if (state_ == RecordSetState::Browse) return;
    const RecordSetState was = state_;
    if (was == RecordSetState::Insert) notify([](RecordSetObserver& o) { o.rowsAboutToChange(); });
    // True only for an insert into an empty set, where 0 >= 0 brings current_ back to -1.
    // Otherwise current_ again denotes the record that the insert had pushed down.
    if (was == RecordSetState::Insert && current_ >= int(records_.size()))
        current_ = int(records_.size()) - 1;
    finishEditing(was);
}

// Shared end of post and cancel. The buffer, which post has moved from, and the state are reset
// before the events, so observers already see the stored records. For an insert the caller must
// have sent rowsAboutToChange before.
void RecordSet::finishEditing(RecordSetState was) {
    buffer_.clear();
    modified_ = false;
    state_ = RecordSetState::Browse;
    if (was == RecordSetState::Insert)
        notify([](RecordSetObserver& o) { o.rowsChanged(); });
    else
        notify([this](RecordSetObserver& o) { o.rowChanged(current_); });
    notify([](RecordSetObserver& o) { o.stateChanged(); });
    notify([](RecordSetObserver& o) { o.currentChanged(); });
}

void RecordSet::postPending() {
    requireActive();
    if (state_ == RecordSetState::Browse) return;
    // This comes before the test of modified_, because an observer's write through setFieldValue
    // is what may set it.
    notify([](RecordSetObserver& o) { o.updateRecord(); });
    if (modified_)
        post();
    else
        cancel();
}

const Value& RecordSet::fieldValue(int field) const {
    return currentRow() < 0 ? nullValue : valueAt(current_, field);
}

QString RecordSet::fieldText(int field) const {
    const Value& value = fieldValue(field);
    if (value.isInteger()) return QString::number(value.integer());
    // The kind is looked up only after isBytes, since a field out of range gives the null value
    // and must not index fields_. Bytes of a field that is not text give an empty string.
    if (value.isBytes() && isTextKind(fields_[size_t(field)].kind))
        return QString::fromUtf8(value.bytes());
    return QString();
}

QByteArray RecordSet::readBlob(int field) const {
    const Value& value = fieldValue(field);
    return value.isBytes() ? value.bytes() : QByteArray();
}

Value valueOfText(const FieldDef& def, QStringView text, bool* whole) {
    *whole = true;
    switch (def.kind) {
        case FieldKind::Integer: {
            if (text.isEmpty()) return Value();
            const std::optional<qint32> number =
                integerOfText(std::u16string_view(text.utf16(), size_t(text.size())));
            if (!number) {
                throw Error(QStringLiteral("'%1' is not a valid integer value for field '%2'")
                                .arg(quoted(text), quoted(def.name)));
            }
            return Value::ofInteger(*number);
        }
        // Width counts UTF-8 bytes for String but UTF-16 units for WideString: at width 2, the
        // text "éé" is cut to one letter in the first and kept whole in the second. What follows a
        // NUL is dropped without clearing the flag.
        case FieldKind::String:
            return Value::ofBytes(cutUtf8(upToNul(text).toUtf8(), def.width, whole));
        case FieldKind::WideString:
            return Value::ofBytes(cutUtf16(upToNul(text), def.width, whole).toUtf8());
        case FieldKind::Blob:
        case FieldKind::Graphic:
            return Value::ofBytes(text.toUtf8());
    }
    return Value();
}

// The index must be that of an existing field, and the value's type is not checked against the
// field's kind. Setting an equal value still counts as a modification, so postPending posts it.
void RecordSet::setFieldValue(int field, Value value) {
    requireEditing();
    buffer_[size_t(field)] = std::move(value);
    modified_ = true;
    notify([field](RecordSetObserver& o) { o.fieldChanged(field); });
    notify([this](RecordSetObserver& o) { o.rowChanged(current_); });
}

bool RecordSet::setFieldText(int field, QStringView text) {
    requireEditing();
    bool whole = true;
    // An integer text that does not parse throws before setFieldValue runs, so the buffer stays
    // untouched.
    setFieldValue(field, valueOfText(fields_[size_t(field)], text, &whole));
    return whole;
}

void RecordSet::setFieldInteger(int field, qint32 number) {
    setFieldValue(field, Value::ofInteger(number));
}

void RecordSet::setFieldBytes(int field, QByteArray bytes) {
    setFieldValue(field, Value::ofBytes(std::move(bytes)));
}

}  // namespace zephrane
