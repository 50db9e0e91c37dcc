#pragma once

#include "core/data_packet.h"

#include <QIODevice>

namespace zephrane {

// The XML form of a data-packet file; docs/data-packet-file.md describes it.
void writeXmlPacket(QIODevice& device, const std::vector<FieldDef>& fields,
                    const std::vector<Record>& records);

// How much of a file in the XML form is parsed at a time: the records are read a piece of about
// this size at a time, so that neither the file nor a tree of all its nodes is held whole.
inline constexpr qint64 xmlPieceBytes = 4 << 20;

// Reads the XML form from a device, a piece at a time; `fileName` only names the file in
// messages about damage. HTML and other kinds of XML are refused from their first element.
DataPacket readXmlPacket(QIODevice& device, const QString& fileName,
                         qint64 pieceBytes = xmlPieceBytes);
DataPacket readXmlPacket(QByteArrayView bytes, const QString& fileName,
                         qint64 pieceBytes = xmlPieceBytes);

}  // namespace zephrane
