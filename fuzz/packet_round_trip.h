#pragma once

#include "core/data_packet.h"
#include "core/error.h"

#include <QBuffer>

// Reads any bytes as a data packet; what reads must write and read back the same.
template <typename Read, typename Write>
int readAndRoundTrip(const uint8_t* data, size_t size, Read read, Write write) {
    zephrane::DataPacket packet;
    try {
        packet =
            read(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), QString());
    } catch (const zephrane::Error&) {
        return 0;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    try {
        write(buffer, packet.fields, packet.records);
    } catch (const zephrane::Error&) {
        return 0;  // a field name that the form cannot carry
    }
    const zephrane::DataPacket back = read(buffer.data(), QString());
    if (!(back.fields == packet.fields) || back.records != packet.records) __builtin_trap();
    return 0;
}
