#pragma once

#include "record_engine/field.h"
#include "record_engine/value.h"

#include <vector>

namespace zephrane {

// What a data-packet file holds: the field declarations and every record, values in field order.
struct DataPacket {
    std::vector<FieldDef> fields;
    std::vector<Record> records;
};

}  // namespace zephrane
