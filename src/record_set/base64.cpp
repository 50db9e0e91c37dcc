/*
 * Converts between bytes and padded base64 text. Encoding writes into a buffer that the caller
 * sizes with base64EncodedSize; decoding sizes its own output and looks characters up in a table
 * built at compile time. Both take the whole groups of three bytes and four characters first and
 * the padded last group apart.
 */
#include "record_set/base64.h"

#include <array>

namespace zephrane {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr quint8 invalid = 0xFF;

constexpr std::array<quint8, 256> makeDecodeTable() {
    std::array<quint8, 256> table{};
    // Entries cannot start as 0, which is the value of 'A'. '=' stays invalid too, so padding
    // anywhere but at the end is rejected.
    for (auto& entry : table)
        entry = invalid;
    for (quint8 index = 0; index < 64; ++index)
        table[quint8(alphabet[index])] = index;
    return table;
}

constexpr std::array<quint8, 256> decodeTable = makeDecodeTable();

}  // namespace

qsizetype base64EncodedSize(qsizetype byteCount) {
    return (byteCount + 2) / 3 * 4;
}

void base64Encode(QByteArrayView bytes, char* out) {
    const auto* in = reinterpret_cast<const quint8*>(bytes.data());
    qsizetype left = bytes.size();
    for (; left >= 3; left -= 3, in += 3, out += 4) {
        // "Man" is 0x4D616E, which splits into 19, 22, 5 and 46, giving "TWFu".
        const quint32 group = quint32(in[0]) << 16 | quint32(in[1]) << 8 | in[2];
        out[0] = alphabet[group >> 18];
        out[1] = alphabet[(group >> 12) & 63];
        out[2] = alphabet[(group >> 6) & 63];
        out[3] = alphabet[group & 63];
    }
    if (left > 0) {
        // One byte left makes two characters and "=="; two make three and "=". The absent bytes
        // count as zero bits.
        const quint32 group = quint32(in[0]) << 16 | (left == 2 ? quint32(in[1]) << 8 : 0);
        out[0] = alphabet[group >> 18];
        out[1] = alphabet[(group >> 12) & 63];
        out[2] = left == 2 ? alphabet[(group >> 6) & 63] : '=';
        out[3] = '=';
    }
}

bool base64Decode(QByteArrayView text, QByteArray& bytes, qsizetype* badOffset) {
    const auto* in = reinterpret_cast<const quint8*>(text.data());
    const qsizetype size = text.size();
    // A wrong length is reported at the end of the text, before `bytes` is touched.
    if (size % 4 != 0) {
        *badOffset = size;
        return false;
    }
    // The size is a multiple of four here, so size - 2 is in range when there is text. "QUI=" has
    // padding 1 and gives 4 / 4 * 3 - 1 = 2 bytes.
    const qsizetype padding =
        size == 0 ? 0 : (in[size - 1] == '=' ? (in[size - 2] == '=' ? 2 : 1) : 0);
    bytes.resize(size / 4 * 3 - padding);
    auto* out = reinterpret_cast<quint8*>(bytes.data());
    const qsizetype fullGroups = padding > 0 ? size / 4 - 1 : size / 4;
    for (qsizetype group = 0; group < fullGroups; ++group, in += 4, out += 3) {
        const quint32 a = decodeTable[in[0]], b = decodeTable[in[1]], c = decodeTable[in[2]],
                      d = decodeTable[in[3]];
        if ((a | b | c | d) & 0x80) {  // only `invalid` has the high bit
            const quint8* start = reinterpret_cast<const quint8*>(text.data());
            qsizetype at = in - start;
            // The combined test tells only that one of the four is bad, so this scan finds the
            // first and ends within the group.
            while (decodeTable[start[at]] != invalid)
                ++at;
            *badOffset = at;
            return false;
        }
        const quint32 value = a << 18 | b << 12 | c << 6 | d;
        out[0] = quint8(value >> 16);
        out[1] = quint8(value >> 8);
        out[2] = quint8(value);
    }
    if (padding > 0) {
        const quint32 a = decodeTable[in[0]], b = decodeTable[in[1]];
        // With two padding characters the third is itself '=', which the table would call invalid,
        // so it is not looked up.
        const quint32 c = padding == 2 ? 0 : decodeTable[in[2]];
        const qsizetype start = in - reinterpret_cast<const quint8*>(text.data());
        if (a == invalid || b == invalid || c == invalid) {
            *badOffset = start + (a == invalid ? 0 : b == invalid ? 1 : 2);
            return false;
        }
        const quint32 value = a << 18 | b << 12 | c << 6;
        out[0] = quint8(value >> 16);
        if (padding == 1) out[1] = quint8(value >> 8);
    }
    return true;
}

}  // namespace zephrane
