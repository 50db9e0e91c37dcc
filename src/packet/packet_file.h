#pragma once

#include "core/record_set.h"

#include <functional>

namespace zephrane {

enum class DataPacketForm { Xml, Binary };

// The XML form for a name whose extension is ".xml" in any letter case, the binary form otherwise.
DataPacketForm formForFileName(const QString& fileName);

// Reads either form, told apart by the bytes themselves.
DataPacket readDataPacket(QByteArrayView bytes, const QString& fileName);

// Saves a set to a file in the form its name chooses. A set that was never opened writes
// nothing. A record being edited is posted first when a value of it changed, and dropped when
// none did. The file is replaced only once it is complete: a save that fails leaves an existing
// file as it was.
void saveToFile(RecordSet& set, const QString& fileName);

// Walks a file's records as `layout` would hold them (its fields, matched as loading matches
// them), one at a time and without keeping them: the binary form is read a record at a time.
void forEachRecord(const RecordSet& layout, const QString& fileName,
                   const std::function<void(const Record&)>& each);

// Replaces a set's records with a file's: the set is closed first and opened from the file. An
// empty file opens the set again with what it held. Any failure leaves the set closed.
void loadFromFile(RecordSet& set, const QString& fileName);

}  // namespace zephrane
