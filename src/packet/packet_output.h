#pragma once

#include "core/pending_file.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QtEndian>

namespace zephrane {

// Where a data-packet writer puts its bytes: they collect in a block of a megabyte, handed to the
// device a block at a time, and the rest by flush(), which a writer calls last. A device that
// refuses bytes fails the save with its own error.
//
// QSaveFile's own buffer holds 16 KB: a save of 20,000 records with 16 KB pictures made through it
// about 40,000 writes to the system and took three times as long (bench_data_packet, 210 ms
// against 70 ms for the same bytes a megabyte at a time).
class PacketOutput {
  public:
    explicit PacketOutput(QIODevice& device) : device_(device) { block_.reserve(blockSize); }
    PacketOutput(const PacketOutput&) = delete;
    PacketOutput& operator=(const PacketOutput&) = delete;

    void append(QByteArrayView bytes) {
        if (block_.size() + bytes.size() > blockSize) {
            flush();
            if (bytes.size() >= blockSize) return write(bytes);
        }
        block_.append(bytes);
    }
    // A number in the little-endian order of the binary form.
    template <typename Number>
    void number(Number value) {
        char bytes[sizeof(Number)];
        qToLittleEndian(value, bytes);
        append(QByteArrayView(bytes, sizeof bytes));
    }
    void flush() {
        write(block_);
        block_.resize(0);  // keeps the room for the next block
    }

  private:
    static constexpr qsizetype blockSize = 1 << 20;

    void write(QByteArrayView bytes) { writeAll(device_, bytes); }

    QIODevice& device_;
    QByteArray block_;
};

}  // namespace zephrane
