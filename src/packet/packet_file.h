#pragma once

#include "core/file_reader.h"
#include "core/pending_file.h"
#include "core/record_set.h"

#include <functional>
#include <memory>
#include <optional>

namespace zephrane {

enum class DataPacketForm { Xml, Binary };

// The XML form for a name whose extension is ".xml" in any letter case, the binary form otherwise.
DataPacketForm formForFileName(const QString& fileName);

// The form that a file's first bytes begin: the binary form's mark, or the XML form's "<" after
// a byte-order mark and white space (start that is white space alone may still begin it).
// Nothing when they begin neither, as a chart or a picture does, or when there are none.
std::optional<DataPacketForm> formOfStart(QByteArrayView start);

// Reads either form from bytes in memory, told apart by the bytes themselves.
DataPacket readDataPacket(const QByteArray& bytes, const QString& fileName);

// Reads a data-packet file of either form. A file that holds nothing, or that cannot begin
// either form (a chart, a picture), is refused with a message that says so.
DataPacket readPacketFile(const QString& fileName, InputFile::Kind kind = InputFile::Kind::Stream);

// A data-packet file in the form its name chooses, written whole into a pending file. Fails as
// saveToFile does.
PendingFile pendingPacketFile(const QString& fileName, const std::vector<FieldDef>& fields,
                              const std::vector<Record>& records);

// Saves a set to a file in the form its name chooses. A record being edited is posted first
// when a value of it changed, and dropped when none did. The file is replaced only once it is
// complete: a save that fails leaves an existing file as it was. A set that was never opened
// has nothing to save, which fails.
void saveToFile(RecordSet& set, const QString& fileName);

// Walks a file's records as `layout` would hold them (its fields, matched as loading matches
// them), one at a time and without keeping them: the binary form is read a record at a time.
// `each` gets a record and the number of records that the file says it holds.
void forEachRecord(const RecordSet& layout, const QString& fileName,
                   const std::function<void(const Record&, qsizetype)>& each);

// Replaces a set's records with a file's. Any failure leaves the set as it was.
void loadFromFile(RecordSet& set, const QString& fileName,
                  InputFile::Kind kind = InputFile::Kind::Stream);

}  // namespace zephrane
