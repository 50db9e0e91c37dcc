#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

namespace zephrane {

// Collects output in a large buffer and hands it to a device a chunk at a time. A device that
// refuses bytes makes every later write fail with the device's error.
//
// QSaveFile's own buffer is not used: in Qt 6.4 a buffered QSaveFile whose last buffered write
// fails still commits the truncated file, so saves open it unbuffered and buffer here.
class ChunkWriter {
  public:
    explicit ChunkWriter(QIODevice& device);
    ~ChunkWriter() = default;
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    void append(QByteArrayView bytes);
    // Room for `count` bytes to be filled in place; valid until the next call.
    char* reserve(qsizetype count);
    void flush();

  private:
    void writeOut(QByteArrayView bytes);

    QIODevice& device_;
    QByteArray buffer_;
};

}  // namespace zephrane
