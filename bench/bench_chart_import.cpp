// Reading a chart: decoding, and cutting it into the source grid's cell store, beside a bare Qt
// decode, libcsv, and (from the benchmark script) Python's csv.reader over the same file. And
// reading a saved list page whose markup nests deep, beside libxml2's HTML parser alone.

#include "bench_data.h"
#include "chart/source_grid.h"
#include "chart/table_split.h"
#include "chart/text_decoding.h"
#include "chart/text_table.h"
#include "lists/page_reader.h"

#include <QFile>
#include <QStandardItem>
#include <QStringDecoder>

#include <benchmark/benchmark.h>
#include <csv.h>
#include <libxml/HTMLparser.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace zephrane;

namespace {

const QByteArray& chartText(int lines) {
    static std::map<int, QByteArray> charts;
    auto found = charts.find(lines);
    if (found == charts.end()) found = charts.emplace(lines, bench::chartBytes(lines)).first;
    return found->second;
}

QByteArray utf16Chart(int lines) {
    const QString text = QString::fromUtf8(chartText(lines));
    return QByteArray("\xFF\xFE") +
           QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

void BM_Decode_Ours_Utf8(benchmark::State& state) {
    const QByteArray& bytes = chartText(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeText(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_Decode_Peer_QStringFromUtf8(benchmark::State& state) {
    const QByteArray& bytes = chartText(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::fromUtf8(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_Decode_Ours_Utf16(benchmark::State& state) {
    const QByteArray bytes = utf16Chart(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeText(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_Decode_Peer_QStringDecoderUtf16(benchmark::State& state) {
    const QByteArray bytes = utf16Chart(int(state.range(0)));
    for (auto _ : state) {
        QStringDecoder decoder(QStringConverter::Utf16LE);
        benchmark::DoNotOptimize(QString(decoder.decode(QByteArrayView(bytes).sliced(2))));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// From the file's bytes to the cell store: decode, cut into lines, split every line.
std::unique_ptr<SourceGrid> splitChart(const QByteArray& bytes) {
    const TextTable table = cutIntoLines(decodeText(bytes));
    const int rowBound = chart::rowBoundOf(table.lineCount);
    std::unique_ptr<SourceGrid> grid(new SourceGrid(SourceGrid::forChart()));
    grid->setRowCount(rowBound);
    ChartLines lines(table.text, table.lineCount);
    splitIntoGrid(lines, *grid);
    return grid;
}

void BM_Split_Ours(benchmark::State& state) {
    const QByteArray& bytes = chartText(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(splitChart(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The split action alone: from the text box's lines into the cell store.
void BM_SplitAction_Ours(benchmark::State& state) {
    const TextTable table = cutIntoLines(decodeText(chartText(int(state.range(0)))));
    for (auto _ : state) {
        SourceGrid grid = SourceGrid::forChart();
        ChartLines lines(table.text, table.lineCount);
        splitIntoGrid(lines, grid);
        benchmark::DoNotOptimize(grid);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// libcsv keeps nothing; the callbacks count fields and rows, so it is the parse alone.
struct Counts {
    long fields = 0;
    long rows = 0;
};

void BM_Split_Peer_Libcsv(benchmark::State& state) {
    const QByteArray& bytes = chartText(int(state.range(0)));
    for (auto _ : state) {
        csv_parser parser;
        csv_init(&parser, CSV_APPEND_NULL);
        csv_set_delim(&parser, ';');
        Counts counts;
        csv_parse(
            &parser, bytes.constData(), size_t(bytes.size()),
            [](void*, size_t, void* data) { ++static_cast<Counts*>(data)->fields; },
            [](int, void* data) { ++static_cast<Counts*>(data)->rows; }, &counts);
        csv_fini(
            &parser, [](void*, size_t, void*) {}, [](int, void*) {}, nullptr);
        csv_free(&parser);
        benchmark::DoNotOptimize(counts);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// libcsv with callbacks that keep every field, as a program that holds the table would.
struct KeptTable {
    std::vector<std::vector<std::string>> rows{1};
};

void BM_Split_Peer_LibcsvKeepingFields(benchmark::State& state) {
    const QByteArray& bytes = chartText(int(state.range(0)));
    for (auto _ : state) {
        csv_parser parser;
        csv_init(&parser, CSV_APPEND_NULL);
        csv_set_delim(&parser, ';');
        KeptTable table;
        table.rows.reserve(size_t(state.range(0)) + 2);
        csv_parse(
            &parser, bytes.constData(), size_t(bytes.size()),
            [](void* field, size_t length, void* data) {
                static_cast<KeptTable*>(data)->rows.back().emplace_back(
                    static_cast<const char*>(field), length);
            },
            [](int, void* data) { static_cast<KeptTable*>(data)->rows.emplace_back(); }, &table);
        csv_fini(
            &parser, [](void*, size_t, void*) {}, [](int, void*) {}, nullptr);
        csv_free(&parser);
        benchmark::DoNotOptimize(table);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // small blocks and mapped large ones
}

// Memory per cell: the cell store against one QStandardItem a cell (the item of Qt's ready-made
// table model) holding the same texts.
void BM_Memory_Ours_CellStore(benchmark::State& state) {
    const QByteArray& bytes = chartText(int(state.range(0)));
    for (auto _ : state) {
        const size_t before = heapInUse();
        std::unique_ptr<SourceGrid> grid = splitChart(bytes);
        state.counters["bytes_per_cell"] = double(heapInUse() - before) / (state.range(0) * 10.0);
        benchmark::DoNotOptimize(grid);
    }
}

void BM_Memory_Peer_StandardItems(benchmark::State& state) {
    const std::unique_ptr<SourceGrid> grid = splitChart(chartText(int(state.range(0))));
    for (auto _ : state) {
        const size_t before = heapInUse();
        std::vector<std::unique_ptr<QStandardItem>> items;
        items.reserve(size_t(state.range(0)) * 10);
        for (int row = 1; row <= state.range(0); ++row)
            for (int column = 0; column < 10; ++column)
                items.push_back(std::make_unique<QStandardItem>(grid->cell(column, row)));
        state.counters["bytes_per_cell"] = double(heapInUse() - before) / (state.range(0) * 10.0);
        benchmark::DoNotOptimize(items);
    }
}

// A list page of one row whose name holds `open` elements left open, then `unmatched` end tags
// that close none of them: each sends the parser through its stack of open elements.
QByteArray nestedPage(int open, int unmatched) {
    return "<html><body><table>\n<tr><th>\xE2\x84\x96</th><th>Code</th><th>CLDR Short Name</th>"
           "</tr>\n<tr><td>1</td><td>U+1F600</td><td>a" +
           QByteArray("<b>").repeated(open) + QByteArray("</i>").repeated(unmatched) +
           "</td></tr>\n</table></body></html>\n";
}

// The page a name inside html, body, table, tr and td takes to the most elements open that the
// reader takes, and then `unmatched` end tags: the longest search an end tag gets.
QByteArray deepestPage(int unmatched) {
    return nestedPage(lists::listPageMostOpenElements - 5, unmatched);
}

void readPage(benchmark::State& state, const QByteArray& page) {
    const int file = ::memfd_create("page", MFD_CLOEXEC);
    if (file < 0 || ::write(file, page.constData(), size_t(page.size())) != page.size())
        return state.SkipWithError("cannot write the page");
    lists::ListListener listener;
    qint64 rows = 0, problems = 0;
    listener.row = [&](lists::ListRow&&) { ++rows; };
    listener.problem = [&](lists::ListProblem&&) { ++problems; };
    listener.goOn = [](qint64) { return true; };
    for (auto _ : state)
        lists::readListPage(file, page.size(), 0, listener);
    ::close(file);
    state.counters["rows"] = double(rows) / double(state.iterations());
    state.counters["problems"] = double(problems) / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * page.size());
}

// libxml2's HTML parser over the same bytes, with no callbacks, as a reader that does not
// bound the nesting has it.
void parseAlone(benchmark::State& state, const QByteArray& page) {
    htmlSAXHandler nothing{};
    nothing.initialized = XML_SAX2_MAGIC;
    for (auto _ : state) {
        htmlParserCtxtPtr context = htmlNewParserCtxt();
        *context->sax = nothing;
        xmlFreeDoc(htmlCtxtReadMemory(
            context, page.constData(), int(page.size()), nullptr, "UTF-8",
            HTML_PARSE_NOIMPLIED | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
        htmlFreeParserCtxt(context);
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}

// Elements left open and end tags that close none, as many of each.
void nestedSizes(benchmark::internal::Benchmark* sizes) {
    sizes->Arg(30'000)->Arg(120'000)->Unit(benchmark::kMillisecond);
}

// End tags that close none under the most elements open.
void deepestSizes(benchmark::internal::Benchmark* sizes) {
    sizes->Arg(120'000)->Arg(1'200'000)->Unit(benchmark::kMillisecond);
}

void BM_ListPage_Ours_Nested(benchmark::State& state) {
    readPage(state, nestedPage(int(state.range(0)), int(state.range(0))));
}

void BM_ListPage_Peer_Libxml2Nested(benchmark::State& state) {
    parseAlone(state, nestedPage(int(state.range(0)), int(state.range(0))));
}

void BM_ListPage_Ours_Deepest(benchmark::State& state) {
    readPage(state, deepestPage(int(state.range(0))));
}

void BM_ListPage_Peer_Libxml2Deepest(benchmark::State& state) {
    parseAlone(state, deepestPage(int(state.range(0))));
}

}  // namespace

BENCHMARK(BM_Decode_Ours_Utf8)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Peer_QStringFromUtf8)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Ours_Utf16)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Peer_QStringDecoderUtf16)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Split_Ours)->Arg(4'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitAction_Ours)
    ->Arg(4'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Split_Peer_Libcsv)->Arg(4'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Split_Peer_LibcsvKeepingFields)
    ->Arg(4'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory_Ours_CellStore)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory_Peer_StandardItems)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListPage_Ours_Nested)->Apply(nestedSizes);
// Seconds a run, growing with the square of the page.
BENCHMARK(BM_ListPage_Peer_Libxml2Nested)->Apply(nestedSizes)->Iterations(1);
BENCHMARK(BM_ListPage_Ours_Deepest)->Apply(deepestSizes);
BENCHMARK(BM_ListPage_Peer_Libxml2Deepest)->Apply(deepestSizes);

int main(int argc, char** argv) {
    // The benchmark script asks for the chart as a file, for the Python peer to read.
    const QString chartFile = bench::takeArgument(argc, argv, "write-chart");
    if (!chartFile.isEmpty()) {
        QFile file(chartFile);
        return file.open(QIODevice::WriteOnly) && file.write(chartText(1'000'000)) > 0 ? 0 : 1;
    }
    // glibc maps large blocks afresh on every allocation and small ones come from reused heap,
    // which would charge the million-line chart alone with the kernel's zeroing of new pages.
    // Every size is served from the heap, so that growth measures the program.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
