#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace zephrane::lists {

// Decodes base64 as a data URI holds it, strictly: the standard alphabet, a length that is a
// multiple of four, "=" only as the padding at the end, and nothing else, white space included.
// Nothing when the text is not such base64.
std::optional<QByteArray> decodeStrictBase64(QByteArrayView text);

}  // namespace zephrane::lists
