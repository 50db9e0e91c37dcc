#pragma once

#include "core/value.h"

#include <QtGlobal>

namespace zephrane {

// Bounds that both forms of the data-packet file hold their declarations to.
inline constexpr int maxPacketFields = 1024;
inline constexpr int maxFieldNameBytes = 255;
inline constexpr int maxTextWidth = 1 << 20;

// What loading a data-packet file may ask of memory: 16 bytes for each byte of the file, and
// 64 MB besides, so that the whole program stays within 16 times the file's size and 100 MB.
// Records and values are counted before they are made, so that a small file of many empty records
// is refused instead of filling the machine.
class LoadBudget {
  public:
    // Counts a record of `fields` values, or a value's `bytes`; false once the total passes
    // what `fileBytes` (the file's size, or what was read of it so far) allows.
    bool takeRecord(int fields, qint64 fileBytes) {
        return take(qint64(sizeof(Record)) + fields * qint64(sizeof(Value)), fileBytes);
    }
    bool takeBytes(qint64 bytes, qint64 fileBytes) { return take(bytes + 32, fileBytes); }

  private:
    bool take(qint64 bytes, qint64 fileBytes) {
        used_ += bytes;
        return used_ <= 16 * fileBytes + 64 * 1024 * 1024;
    }
    qint64 used_ = 0;
};

// The message of a file that would take more than its budget.
inline constexpr const char* overBudget =
    "its records would take more than 16 times the file's size in memory";

}  // namespace zephrane
