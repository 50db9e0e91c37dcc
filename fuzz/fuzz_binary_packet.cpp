// Any bytes through the binary data-packet reader, and what it reads back through the writer.

#include "packet/binary_packet.h"
#include "packet_round_trip.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readAndRoundTrip(
        data, size,
        [](QByteArrayView bytes, const QString& name) {
            QByteArray held = QByteArray::fromRawData(bytes.data(), bytes.size());
            QBuffer buffer(&held);
            buffer.open(QIODevice::ReadOnly);
            return zephrane::readBinaryPacket(buffer, name);
        },
        zephrane::writeBinaryPacket);
}
