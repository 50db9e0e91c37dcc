// Generation and check inside the program: a chart of 10,000 rows whose pictures are read and
// decoded, beside a plain loop that opens and reads the same files.

#include "bench_data.h"
#include "chart/chart_layout.h"
#include "chart/chart_rows.h"
#include "chart/generation.h"
#include "chart/markup.h"
#include "core/file_reader.h"
#include "emoji_drawing.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

using namespace zephrane;

namespace {

// A grid of `emoji` rows naming one picture each for Appl, in a folder of its own.
struct Chart {
    // The constructor writes the pictures here, so a PictureFolder for this chart must be made on
    // this folder.
    bench::Folder folder;
    SourceGrid grid = SourceGrid::forChart();
    // One past the last row: row 0 is left alone, so 10,000 emoji fill rows 1 to 10,000 and the
    // bound is 10,001.
    int rowBound;

    Chart(int emoji, bool drawn) : rowBound(emoji + 1) {
        for (int row = 1; row < rowBound; ++row) {
            // One name serves the file and the row's third cell; the peer loop works it out again
            // from the row number, so all three must agree.
            const QString name = pictureFileName(row);
            folder.write(name, drawn ? drawnEmoji(row) : bench::rgbaPicture64());
            grid.setLeadingCells(row, {u"1", u"U+1F600", name, u"-", u"-", u"-", u"-", u"-", u"-",
                                       u"grinning face"});
        }
    }
};

// Real emoji of 20 to 128 pixels, or noisy 64 x 64 pictures that compress badly.
Chart& chart(int emoji, bool drawn) {
    // Kept until the process ends, so benchmarks with the same arguments share one chart and its
    // files are written once, before any timed loop.
    static std::map<std::pair<int, bool>, std::unique_ptr<Chart>> charts;
    // A new key gets a null pointer here, which the next line fills.
    auto& made = charts[{emoji, drawn}];
    if (!made) made = std::make_unique<Chart>(emoji, drawn);
    return *made;
}

const char* label(bool drawn) {
    return drawn ? "emoji of 20-128 px" : "noisy 64 px pictures";
}

void BM_Generate_Ours(benchmark::State& state) {
    const bool drawn = state.range(1) != 0;
    Chart& source = chart(int(state.range(0)), drawn);
    const PictureFolder folder(source.folder.path(""));
    for (auto _ : state) {
        // Vendor 0 is Appl, the one column that names pictures here. The row view is built anew
        // inside the timed loop.
        benchmark::DoNotOptimize(
            generateRecords(GridRows(source.grid, source.rowBound), folder, {0}, {}));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel(label(drawn));
}

void BM_Check_Ours(benchmark::State& state) {
    const bool drawn = state.range(1) != 0;
    Chart& source = chart(int(state.range(0)), drawn);
    const PictureFolder folder(source.folder.path(""));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            checkChart(GridRows(source.grid, source.rowBound), folder, {0}, {}));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel(label(drawn));
}

void BM_Generate_Peer_ReadFiles(benchmark::State& state) {
    const bool drawn = state.range(1) != 0;
    Chart& source = chart(int(state.range(0)), drawn);
    for (auto _ : state) {
        // Made and freed in each pass, so the peer also holds all the pictures' bytes at once and
        // pays for their memory.
        std::vector<QByteArray> pictures;
        pictures.reserve(size_t(source.rowBound));
        // Starts at 1 as the constructor does; making each path is timed with the read.
        for (int row = 1; row < source.rowBound; ++row)
            pictures.push_back(readWholeFile(source.folder.path(pictureFileName(row))));
        benchmark::DoNotOptimize(pictures);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel(label(drawn));
}

}  // namespace

// The second argument picks the pictures: 1 for drawn emoji, 0 for noisy ones. All three
// benchmarks take the same pairs, so their times compare like with like.
BENCHMARK(BM_Generate_Ours)->Args({10'000, 1})->Args({10'000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Check_Ours)->Args({10'000, 1})->Args({10'000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Generate_Peer_ReadFiles)
    ->Args({10'000, 1})
    ->Args({10'000, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
