// Reading a chart: decoding, and cutting it into the source grid's cell store, beside a bare Qt
// decode, libcsv, and (from the benchmark script) Python's csv.reader over the same file.

#include "bench_data.h"
#include "chart/source_grid.h"
#include "chart/table_split.h"
#include "chart/text_decoding.h"
#include "chart/text_table.h"

#include <QFile>
#include <QStandardItem>
#include <QStringDecoder>

#include <benchmark/benchmark.h>
#include <csv.h>
#include <malloc.h>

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
