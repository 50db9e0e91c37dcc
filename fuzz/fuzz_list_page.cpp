// Any bytes as a saved emoji list page, read by libxml2's HTML parser as a file is: whatever
// the page holds, every row the reader gives that the import takes becomes one chart line of
// exactly the chart's cells, and no row follows a problem that ends the reading (a page cut
// short, a NUL byte, a byte that is not UTF-8, elements nested too deep).

#include "chart/chart_layout.h"
#include "lists/list_chart.h"
#include "lists/page_reader.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

using namespace zephrane;
using namespace zephrane::lists;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int file = ::memfd_create("page", MFD_CLOEXEC);
    if (file < 0 || ::write(file, data, size) != ssize_t(size) || ::lseek(file, 0, SEEK_SET) != 0)
        __builtin_trap();
    ListRowCheck check;
    bool ended = false;
    qint64 lastLine = 0;
    ListListener listener;
    listener.problem = [&](ListProblem&& problem) {
        for (const char* ending : {"The page ends inside", "The page holds a NUL byte",
                                   "The page is not UTF-8 here", "The page has more than"})
            ended = ended || problem.what.startsWith(QLatin1StringView(ending));
    };
    listener.row = [&](ListRow&& row) {
        if (ended || row.line < lastLine) __builtin_trap();
        lastLine = row.line;
        if (!check.check(row, 0, listener)) return;
        const QStringList cells = chartLine(row).split(u';');
        if (cells.size() != chart::columnCount || cells.first() != row.number ||
            cells[chart::codeColumn] != row.code || cells.last() != row.name)
            __builtin_trap();
    };
    listener.goOn = [](qint64) { return true; };
    readListPage(file, qint64(size), 0, listener);
    ::close(file);
    return 0;
}
