#pragma once

#include "core/field.h"

#include <vector>

namespace zephrane {

// The emoji record's fields, in this order.
inline constexpr int noField = 0;
inline constexpr int codeField = 1;
inline constexpr int nameField = 2;
inline constexpr int imageField = 3;

// The text fields' widths in bytes, wide enough for real emoji: the longest codes (ZWJ sequences,
// subdivision flags) and names of the published charts fit with room to spare.
inline constexpr int codeWidth = 128;
inline constexpr int nameWidth = 160;

// The export set's fields: `CDS1No`, `CDS1Code`, `CDS1Name`, `CDS1Image`.
std::vector<FieldDeclaration> exportSetFields();

// The viewer set's fields: `IntegerField1`, `StringField1` (code), `StringField2` (name),
// `GraphicField1`.
std::vector<FieldDeclaration> viewerSetFields();

}  // namespace zephrane
