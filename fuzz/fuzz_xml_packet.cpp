// Any bytes through the XML data-packet reader, and what it reads back through the writer. The
// bytes are read again cut into pieces at every record, which must come to the same.

#include "packet/xml_packet.h"
#include "packet_round_trip.h"

#include <cstdint>
#include <optional>

namespace {

std::optional<zephrane::DataPacket> readInPieces(QByteArrayView bytes, qint64 pieceBytes) {
    try {
        return zephrane::readXmlPacket(bytes, QString(), pieceBytes);
    } catch (const zephrane::Error&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<zephrane::DataPacket> whole = readInPieces(bytes, zephrane::xmlPieceBytes);
    const std::optional<zephrane::DataPacket> pieces = readInPieces(bytes, 1);
    if (whole.has_value() != pieces.has_value()) __builtin_trap();
    if (whole && (!(whole->fields == pieces->fields) || whole->records != pieces->records))
        __builtin_trap();
    return readAndRoundTrip(
        data, size,
        [](QByteArrayView read, const QString& fileName) {
            return zephrane::readXmlPacket(read, fileName);
        },
        zephrane::writeXmlPacket);
}
