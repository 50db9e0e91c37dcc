#pragma once

#include "core/field.h"
#include "core/value.h"

#include <QByteArrayView>
#include <QString>

namespace zephrane {

// Bounds that both forms of the data-packet file hold their declarations to.
inline constexpr int maxPacketFields = 1024;
inline constexpr int maxFieldNameBytes = 255;
inline constexpr int maxTextWidth = 1 << 20;

// Whether a text value fits its field's width: a String's width counts bytes, a WideString's
// UTF-16 units.
inline bool fitsWidth(const FieldDef& field, QByteArrayView value) {
    if (field.kind == FieldKind::String) return value.size() <= field.width;
    return value.size() <= field.width || QString::fromUtf8(value).size() <= field.width;
}
// The most bytes that a text value of the field can take: a UTF-16 unit is three bytes of UTF-8
// at most.
inline qint64 maxValueBytes(const FieldDef& field) {
    return field.kind == FieldKind::String ? field.width : 3 * qint64(field.width);
}

// What loading a data-packet file may ask of memory: 16 bytes for each byte of the file, and
// 64 MB besides, so that the whole program (under 36 MB of its own) stays within 16 times the
// file's size and 100 MB. Memory is counted before it is taken, as the heap hands it out, so that
// a small file of many empty records is refused instead of filling the machine.
class LoadBudget {
  public:
    // Each count is false once the total passes what `fileBytes` (the file's size, or what was
    // read of it so far) allows.

    // One block of `bytes` from the heap, with the heap's own header and rounding.
    bool take(qint64 bytes, qint64 fileBytes) { return count(heapBlock(bytes), fileBytes); }
    // A value's bytes in a QByteArray of their own: its header and closing NUL come with them.
    bool takeBytes(qint64 bytes, qint64 fileBytes) { return take(bytes + 17, fileBytes); }
    // A record of `fields` values, and its share of the list that holds the records: the list
    // doubles as it grows, so it takes up to three places per record while it moves.
    bool takeRecord(int fields, qint64 fileBytes) {
        return count(heapBlock(fields * qint64(sizeof(Value))) + 3 * qint64(sizeof(Record)),
                     fileBytes);
    }

    // What is counted so far, and giving back what was counted for memory since freed.
    qint64 used() const { return used_; }
    void giveBack(qint64 bytes) { used_ -= bytes; }

  private:
    static qint64 heapBlock(qint64 bytes) { return qMax<qint64>(32, bytes + 24); }
    bool count(qint64 bytes, qint64 fileBytes) {
        used_ += bytes;
        return used_ <= 16 * fileBytes + 64 * 1024 * 1024;
    }

    qint64 used_ = 0;
};

// The message of a file that would take more than its budget.
inline constexpr const char* overBudget =
    "its records would take more than 16 times the file's size in memory";

}  // namespace zephrane
