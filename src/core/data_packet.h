#pragma once

#include "core/field.h"
#include "core/value.h"

#include <vector>

namespace zephrane {

// What a data-packet file holds: the field declarations and every record, values in field order.
struct DataPacket {
    std::vector<FieldDef> fields;
    std::vector<Record> records;
};

}  // namespace zephrane
