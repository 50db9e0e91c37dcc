// The binary data-packet reader as a pipe feeds it, beside the same bytes in memory: read from a
// device that hands the bytes out a few at a time and cannot tell their size, a file must give
// the same packet, or be refused alike.

#include "core/data_packet.h"
#include "core/error.h"
#include "packet/binary_packet.h"

#include <QBuffer>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// Gives its bytes in pieces of one to seven, as a pipe gives what has been written so far, and
// knows no size.
class Trickle : public QIODevice {
  public:
    explicit Trickle(QByteArrayView bytes) : bytes_(bytes) { open(ReadOnly | Unbuffered); }
    bool isSequential() const override { return true; }

  protected:
    qint64 readData(char* into, qint64 most) override {
        const qint64 piece = std::min({most, pieces_++ % 7 + 1, bytes_.size() - at_});
        std::memcpy(into, bytes_.data() + at_, size_t(piece));
        at_ += piece;
        return piece;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    QByteArrayView bytes_;
    qint64 at_ = 0;
    qint64 pieces_ = 0;
};

std::optional<zephrane::DataPacket> readFrom(QIODevice& device) {
    try {
        return zephrane::readBinaryPacket(device, QString());
    } catch (const zephrane::Error&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Trickle pipe(bytes);
    const std::optional<zephrane::DataPacket> inMemory = readFrom(buffer);
    const std::optional<zephrane::DataPacket> piped = readFrom(pipe);
    if (inMemory.has_value() != piped.has_value()) __builtin_trap();
    if (inMemory && (!(inMemory->fields == piped->fields) || inMemory->records != piped->records))
        __builtin_trap();
    return 0;
}
