// Any bytes as the emoji test file: the chart text it becomes, when it becomes one, has the
// caption line, a line of exactly the chart's cells per row, and the closing line.

#include "chart/chart_layout.h"
#include "core/error.h"
#include "lists/test_file_chart.h"

#include <QStringList>

#include <cstdint>

using namespace zephrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const lists::TestFileChart chart = lists::testFileChart(
            QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)),
            QStringLiteral("emoji-test.txt"));
        const QStringList lines = chart.text.split(u'\n');
        // The text ends with a line break: its last part is empty.
        if (lines.size() != chart.rows + 3 || !lines.last().isEmpty()) __builtin_trap();
        for (qsizetype row = 1; row <= chart.rows; ++row) {
            if (lines[row].split(u';').size() != chart::columnCount) __builtin_trap();
        }
    } catch (const Error&) {
    }
    return 0;
}
