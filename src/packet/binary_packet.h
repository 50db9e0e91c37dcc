#pragma once

#include "core/data_packet.h"

#include <QIODevice>

#include <functional>

namespace zephrane {

// The binary form of a data-packet file; docs/data-packet-file.md gives the layout.
inline constexpr QByteArrayView binaryPacketMagic("ZDPK", 4);

// Fails with the device's error when it refuses bytes.
void writeBinaryPacket(QIODevice& device, const std::vector<FieldDef>& fields,
                       const std::vector<Record>& records);

// Reads the binary form from a device, a file or a pipe, front to back; `fileName` only names
// the file in messages about damage.
DataPacket readBinaryPacket(QIODevice& device, const QString& fileName);

// Reads the binary form one record at a time: `onFields` gets the field declarations and the
// number of records that the file says it holds, then `onRecord` each record as it is read.
// `keepsRecords` says whether the records are all kept, which then holds them to the load's
// memory budget.
void readBinaryRecords(QIODevice& device, const QString& fileName,
                       const std::function<void(const std::vector<FieldDef>&, quint32)>& onFields,
                       const std::function<void(Record&&)>& onRecord, bool keepsRecords);

}  // namespace zephrane
