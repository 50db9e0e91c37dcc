/*
 * Gathers small pieces into one buffer and passes them to the device in the order they came. The
 * destructor writes nothing, so a caller must end with flush().
 */
#include "packet/chunk_writer.h"

#include "core/error.h"

namespace zephrane {
namespace {

constexpr qsizetype chunkSize = 1 << 20;

}  // namespace

ChunkWriter::ChunkWriter(QIODevice& device) : device_(device) {
    buffer_.reserve(chunkSize);
}

void ChunkWriter::writeOut(QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        const qint64 written = device_.write(bytes.data(), bytes.size());
        // Zero counts as failure too, or the loop would never end.
        if (written <= 0) throw Error(device_.errorString());
        bytes = bytes.sliced(written);
    }
}

void ChunkWriter::flush() {
    writeOut(buffer_);
    buffer_.resize(0);  // keeps the capacity for the next chunk
}

void ChunkWriter::append(QByteArrayView bytes) {
    if (buffer_.size() + bytes.size() > chunkSize) {
        flush();
        // The flush came first, so these bytes follow the earlier ones without passing through the
        // buffer.
        if (bytes.size() >= chunkSize) {
            writeOut(bytes);
            return;
        }
    }
    buffer_.append(bytes);
}

char* ChunkWriter::reserve(qsizetype count) {
    if (buffer_.size() + count > chunkSize) flush();
    const qsizetype start = buffer_.size();
    buffer_.resize(start + count);
    return buffer_.data() + start;
}

}  // namespace zephrane
