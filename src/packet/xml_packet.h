#pragma once

#include "core/data_packet.h"

#include <QIODevice>

namespace zephrane {

// The XML form of a data-packet file; docs/data-packet-file.md describes it.
void writeXmlPacket(QIODevice& device, const std::vector<FieldDef>& fields,
                    const std::vector<Record>& records);

// Reads the XML form; `fileName` only names the file in messages about damage.
DataPacket readXmlPacket(QByteArrayView bytes, const QString& fileName);

}  // namespace zephrane
