// Picture names for a million rows beside a bare walk over the same cells, and our PNG decoding
// beside libpng's simplified API decoding the same bytes to RGBA.

#include "bench_data.h"
#include "chart/markup.h"
#include "chart/source_grid.h"
#include "pictures/png_decoder.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <vector>

using namespace zephrane;

namespace {

// Rows as a split chart leaves them: number, code and name given, the vendor cells empty.
void fillRows(SourceGrid& grid, int rows) {
    // Cells 2 to 8 are the empty ones, seven a row, which markup is to fill.
    const std::vector<QStringView> cells = {u"1", u"U+1F600", u"", u"", u"",
                                            u"",  u"",        u"", u"", u"grinning face"};
    // The filled cells take 1 + 7 + 13 = 21 characters, so 40 a row leaves space for names. The
    // cast comes before the product, so that a large row count can't overflow int.
    grid.reserve(rows, qsizetype(rows) * 40);
    // Here the count is a bound: 1,000,000 fills rows 1 to 999,999.
    for (int row = 1; row < rows; ++row)
        grid.setLeadingCells(row, cells);
}

void BM_Markup_Ours(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        // Markup fills the empty cells, so a grid used twice would leave it nothing to do; each
        // pass gets a new one while the clock is stopped.
        state.PauseTiming();
        SourceGrid grid = SourceGrid::forChart(rows);
        fillRows(grid, rows);
        state.ResumeTiming();
        markupEmptyCells(grid, rows);
        benchmark::DoNotOptimize(grid.cellView(8, rows - 1));
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// The same cells visited and tested for emptiness, nothing written.
void BM_Markup_Peer_BareWalk(benchmark::State& state) {
    const int rows = int(state.range(0));
    // Filled once, as the walk changes nothing.
    SourceGrid grid = SourceGrid::forChart(rows);
    fillRows(grid, rows);
    for (auto _ : state) {
        long empty = 0;
        for (int row = 1; row < rows; ++row)
            for (int column = 0; column < grid.columnCount(); ++column)
                empty += grid.cellView(column, row).isEmpty();
        benchmark::DoNotOptimize(empty);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

const QByteArray& pictureFor(int kind) {
    // Both pictures are made on the first call, ahead of the timed loops, and both decoders get
    // the same bytes.
    static const QByteArray palette = bench::palettePicture72();
    static const QByteArray rgba = bench::rgbaPicture64();
    return kind == 0 ? palette : rgba;
}

void BM_PngDecode_Ours(benchmark::State& state) {
    const QByteArray& png = pictureFor(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(decodePng(png));
    state.SetLabel(state.range(0) == 0 ? "72x72 palette" : "64x64 RGBA");
}

void BM_PngDecode_Peer_LibpngSimplified(benchmark::State& state) {
    const QByteArray& png = pictureFor(int(state.range(0)));
    // Outlives the passes, so only the first resize allocates.
    std::vector<png_byte> pixels;
    for (auto _ : state) {
        // libpng wants the structure zeroed and its version set before the read begins.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, png.constData(), size_t(png.size()));
        // Must stand between the two reads: the first sets the file's own format and the size in
        // pixels, and PNG_IMAGE_SIZE counts by the format set here. At four bytes a pixel, 72 x 72
        // takes 20,736 bytes.
        image.format = PNG_FORMAT_RGBA;
        pixels.resize(PNG_IMAGE_SIZE(image));
        // A stride of 0 means rows without gaps; RGBA needs neither a background nor a colour map,
        // hence the nulls.
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetLabel(state.range(0) == 0 ? "72x72 palette" : "64x64 RGBA");
}

}  // namespace

BENCHMARK(BM_Markup_Ours)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Markup_Peer_BareWalk)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecode_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PngDecode_Peer_LibpngSimplified)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
