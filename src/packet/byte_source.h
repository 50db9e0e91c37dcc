#pragma once

#include "core/file_reader.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace zephrane {

// Bytes read front to back, from memory or straight from a file, so that a large file's values
// go from the file into their own buffers without a copy of the whole file in between.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual qint64 position() const = 0;
    // What is left to read, as far as is known before reading it; -1 when that is not known
    // (a pipe).
    virtual qint64 remaining() const = 0;
    // Whether nothing is left.
    virtual bool atEnd() = 0;
    // Copies the next `count` bytes; false when the bytes are not there.
    virtual bool read(char* into, qint64 count) = 0;
};

class MemorySource : public ByteSource {
  public:
    explicit MemorySource(QByteArrayView bytes) : bytes_(bytes) {}
    qint64 position() const override { return position_; }
    qint64 remaining() const override { return bytes_.size() - position_; }
    bool atEnd() override { return remaining() == 0; }
    bool read(char* into, qint64 count) override;

  private:
    QByteArrayView bytes_;
    qint64 position_ = 0;
};

class FileSource : public ByteSource {
  public:
    explicit FileSource(FileReader& file);
    qint64 position() const override { return position_; }
    qint64 remaining() const override { return file_.size() < 0 ? -1 : file_.size() - position_; }
    bool atEnd() override { return peek(1).isEmpty(); }
    bool read(char* into, qint64 count) override;
    // Up to `count` of the next bytes, without reading past them.
    QByteArrayView peek(qint64 count);
    // Everything that is left.
    QByteArray readRest();

  private:
    bool fill();

    FileReader& file_;
    std::unique_ptr<char[]> buffer_;
    qint64 bufferStart_ = 0;  // unread bytes lie between start and end
    qint64 bufferEnd_ = 0;
    qint64 position_ = 0;
};

}  // namespace zephrane
