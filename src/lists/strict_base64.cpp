#include "lists/strict_base64.h"

#include <openssl/evp.h>

#include <cstring>

namespace zephrane::lists {

std::optional<QByteArray> decodeStrictBase64(QByteArrayView text) {
    // OpenSSL's decoder refuses every character outside the alphabet, but takes "=" anywhere
    // and drops white space at either end, which then shortens what it gives; both are refused
    // here. Qt's strict decoder does all of it, but takes fifteen times as long on pictures,
    // which makes it most of an import's work.
    const qsizetype size = text.size();
    if (size % 4 != 0) return std::nullopt;
    if (size == 0) return QByteArray();
    const qsizetype padding = text.endsWith("==") ? 2 : text.endsWith('=') ? 1 : 0;
    const char* data = text.data();
    if (std::memchr(data, '=', size_t(size - padding))) return std::nullopt;
    QByteArray bytes(size / 4 * 3, Qt::Uninitialized);
    const int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                        reinterpret_cast<const unsigned char*>(data), int(size));
    if (decoded != bytes.size()) return std::nullopt;
    bytes.chop(padding);
    return bytes;
}

}  // namespace zephrane::lists
