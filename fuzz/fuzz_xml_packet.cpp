// Any bytes through the XML data-packet reader, and what it reads back through the writer.

#include "packet/xml_packet.h"
#include "packet_round_trip.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readAndRoundTrip(data, size, zephrane::readXmlPacket, zephrane::writeXmlPacket);
}
