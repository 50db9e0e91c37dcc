#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace zephrane {

// Standard base64 with padding, no line breaks. Both run over whole buffers at once.
qsizetype base64EncodedSize(qsizetype byteCount);
void base64Encode(QByteArrayView bytes, char* out);

// Decodes strict base64 (length a multiple of 4, padding only at the end, no white space).
// Returns false and the offset of the first bad character when the text is not base64.
bool base64Decode(QByteArrayView text, QByteArray& bytes, qsizetype* badOffset);

}  // namespace zephrane
