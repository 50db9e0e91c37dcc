#pragma once

#include <QtGlobal>

namespace zephrane {

// Bounds that both forms of the data-packet file hold their declarations to.
inline constexpr int maxPacketFields = 1024;
inline constexpr int maxFieldNameBytes = 255;
inline constexpr int maxTextWidth = 1 << 20;

}  // namespace zephrane
