/*
 * Serves bytes front to back from memory or from a file. The file side keeps unread bytes in one
 * buffer that fill() tops up and that read(), peek() and readRest() share; position_ counts the
 * bytes handed out, so fill() and peek() leave it alone.
 */
#include "packet/byte_source.h"

#include <cstring>

namespace zephrane {
namespace {

// Small values come through the buffer; anything as large goes straight to its destination.
constexpr qint64 bufferSize = 256 * 1024;

}  // namespace

bool MemorySource::read(char* into, qint64 count) {
    if (count > remaining()) return false;
    std::memcpy(into, bytes_.data() + position_, size_t(count));
    position_ += count;
    return true;
}

FileSource::FileSource(FileReader& file)
    : file_(file), buffer_(std::make_unique<char[]>(size_t(bufferSize))) {}

// Unread bytes move to the front first, so that the free room is one piece at the end. False means
// that no byte came, also when the buffer is already full.
bool FileSource::fill() {
    if (bufferStart_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + bufferStart_,
                     size_t(bufferEnd_ - bufferStart_));
        bufferEnd_ -= bufferStart_;
        bufferStart_ = 0;
    }
    const qint64 got = file_.read(buffer_.get() + bufferEnd_, bufferSize - bufferEnd_);
    bufferEnd_ += got;
    return got > 0;
}

bool FileSource::read(char* into, qint64 count) {
    const qint64 buffered = qMin(count, bufferEnd_ - bufferStart_);
    std::memcpy(into, buffer_.get() + bufferStart_, size_t(buffered));
    bufferStart_ += buffered;
    position_ += buffered;
    qint64 done = buffered;
    // The buffer is empty by now, so reading past it keeps the order. With 1,000 bytes buffered, a
    // read of 300,000 copies those and takes 299,000 straight from the file.
    if (count - done >= bufferSize) {
        const qint64 got = file_.read(into + done, count - done);
        position_ += got;
        done += got;
    }
    while (done < count) {
        if (bufferStart_ == bufferEnd_ && !fill()) return false;
        const qint64 part = qMin(count - done, bufferEnd_ - bufferStart_);
        std::memcpy(into + done, buffer_.get() + bufferStart_, size_t(part));
        bufferStart_ += part;
        position_ += part;
        done += part;
    }
    return true;
}

QByteArrayView FileSource::peek(qint64 count) {
    while (bufferEnd_ - bufferStart_ < count && fill()) {
    }
    return QByteArrayView(buffer_.get() + bufferStart_, qMin(count, bufferEnd_ - bufferStart_));
}

QByteArray FileSource::readRest() {
    QByteArray rest;
    // The spare byte lets the read that reaches the expected end come back short, which ends the
    // loop without doubling the room.
    rest.resize(qsizetype(qMax<qint64>(qMax<qint64>(remaining(), 0), bufferEnd_ - bufferStart_)) +
                1);
    qsizetype filled = qsizetype(bufferEnd_ - bufferStart_);
    std::memcpy(rest.data(), buffer_.get() + bufferStart_, size_t(filled));
    bufferStart_ = bufferEnd_;
    for (;;) {
        if (filled == rest.size()) rest.resize(rest.size() * 2);
        const qint64 got = file_.read(rest.data() + filled, rest.size() - filled);
        filled += qsizetype(got);
        if (filled < rest.size()) break;
    }
    // The buffered bytes count here too, since filling the buffer had not moved the position.
    position_ += filled;
    rest.truncate(filled);
    return rest;
}

}  // namespace zephrane
