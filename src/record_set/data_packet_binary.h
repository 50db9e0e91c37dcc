#pragma once

#include "platform/record_engine/data_packet.h"

#include <QIODevice>

namespace zephrane {

// The binary form of a data-packet file; docs/data-packet-file.md gives the layout.
inline constexpr QByteArrayView binaryPacketMagic("ZDPK", 4);

void writeBinaryPacket(QIODevice& device, const std::vector<FieldDef>& fields,
                       const std::vector<Record>& records);

class ByteSource;

// Reads the binary form; `fileName` only names the file in messages about damage.
DataPacket readBinaryPacket(QByteArrayView bytes, const QString& fileName);
DataPacket readBinaryPacket(ByteSource& source, const QString& fileName);

}  // namespace zephrane
