#pragma once

#include "platform/record_engine/field.h"

#include <vector>

namespace zephrane {

// The emoji record's fields, in this order.
inline constexpr int noField = 0;
inline constexpr int codeField = 1;
inline constexpr int nameField = 2;
inline constexpr int imageField = 3;

// The export set's fields: `CDS1No`, `CDS1Code` (20 bytes), `CDS1Name` (60 bytes), `CDS1Image`.
std::vector<FieldDeclaration> exportSetFields();

// The viewer set's fields: `IntegerField1`, `StringField1` (20), `StringField2` (20),
// `GraphicField1`.
std::vector<FieldDeclaration> viewerSetFields();

}  // namespace zephrane
