#include "source_table/text_table.h"

#include "platform/file_access/read_file.h"
#include "platform/text_decoding/text_decoding.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zephrane {
namespace {

// Turns CR LF and lone CR into LF in place and counts the LFs. Blocks of eight units without a
// CR are moved and counted at once; only blocks that hold a CR go unit by unit.
qsizetype normaliseBreaks(char16_t* text, qsizetype size, qsizetype* newlines) {
    qsizetype in = 0, out = 0, count = 0;
    // A CR LF pair may reach past `until`; its LF is then taken with it.
    auto unitByUnit = [&](qsizetype until) {
        for (; in < until; ++in) {
            if (text[in] == u'\r') {
                text[out++] = u'\n';
                ++count;
                if (in + 1 < size && text[in + 1] == u'\n') ++in;
            } else {
                count += text[in] == u'\n';
                text[out++] = text[in];
            }
        }
    };
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi16('\r');
    const __m128i lf = _mm_set1_epi16('\n');
    // LFs are counted in eight 16-bit lanes, emptied before they can overflow.
    __m128i lanes = _mm_setzero_si128();
    int blocksInLanes = 0;
    auto emptyLanes = [&] {
        alignas(16) quint16 lane[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lane), lanes);
        for (quint16 value : lane)
            count += value;
        lanes = _mm_setzero_si128();
        blocksInLanes = 0;
    };
    while (in + 8 <= size) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + in));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(block, cr)) != 0) {
            unitByUnit(in + 8);
            continue;
        }
        lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(block, lf));
        if (++blocksInLanes == 0xFFFF) emptyLanes();
        if (out != in) _mm_storeu_si128(reinterpret_cast<__m128i*>(text + out), block);
        in += 8;
        out += 8;
    }
    emptyLanes();
#endif
    unitByUnit(size);
    *newlines = count;
    return out;
}

}  // namespace

TextTable cutIntoLines(QString text) {
    if (text.isEmpty()) return {};
    qsizetype newlines = 0;
    text.truncate(
        normaliseBreaks(reinterpret_cast<char16_t*>(text.data()), text.size(), &newlines));
    // A line break at the very end adds no line.
    if (text.endsWith(u'\n')) {
        text.chop(1);
        --newlines;
    }
    TextTable table;
    table.lineCount = newlines + 1;
    table.text = std::move(text);
    return table;
}

TextTable loadTextTable(const QString& path) {
    return cutIntoLines(decodeText(readWholeFile(path)));
}

}  // namespace zephrane
