#pragma once

#include "core/record_set.h"

#include <vector>

namespace zephrane {

// The emoji record's fields, in this order: `No`, `Code`, `Name`, `Image`.
inline constexpr int noField = 0;
inline constexpr int codeField = 1;
inline constexpr int nameField = 2;
inline constexpr int imageField = 3;

// The text fields' widths in bytes, wide enough for real emoji: the longest codes (ZWJ sequences,
// subdivision flags) and names of the published charts fit with room to spare.
inline constexpr int codeWidth = 128;
inline constexpr int nameWidth = 160;

std::vector<FieldDef> emojiFields();

// The two emoji record sets, named as messages name them: the export set, which generation
// fills and Export saves, and the viewer set, which the Test section loads.
RecordSet makeExportSet();
RecordSet makeViewerSet();

}  // namespace zephrane
