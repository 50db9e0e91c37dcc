#pragma once

#include <QtGlobal>

#include <limits>
#include <optional>
#include <string_view>

namespace zephrane {

// A 32-bit integer written in plain decimal with an optional sign, as edits take it and files
// hold it; nothing for any other text (empty, another character, out of range). For text as
// UTF-16 units and as bytes alike.
template <typename Unit>
std::optional<qint32> integerOfText(std::basic_string_view<Unit> text) {
    size_t position = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == Unit('+') || text[0] == Unit('-'))) {
        negative = text[0] == Unit('-');
        position = 1;
    }
    if (position == text.size()) return std::nullopt;
    qint64 magnitude = 0;
    for (; position < text.size(); ++position) {
        const Unit digit = text[position];
        if (digit < Unit('0') || digit > Unit('9')) return std::nullopt;
        magnitude = magnitude * 10 + (digit - Unit('0'));
        if (magnitude > qint64(std::numeric_limits<qint32>::max()) + 1) return std::nullopt;
    }
    const qint64 number = negative ? -magnitude : magnitude;
    if (number > std::numeric_limits<qint32>::max()) return std::nullopt;
    return qint32(number);
}

}  // namespace zephrane
