// Loading 100,000 records into the viewer set with the viewer grid's model on it, beside the
// engine's load alone; and showing a record's 72 x 72 palette picture beside decoding it alone.

#include "bench_data.h"
#include "core/emoji_fields.h"
#include "gui/record_table_model.h"
#include "packet/packet_file.h"
#include "pictures/png_decoder.h"
#include "pictures/record_picture.h"

#include <benchmark/benchmark.h>

using namespace zephrane;

namespace {

constexpr int recordCount = 100'000;

struct SavedFile {
    bench::Folder folder;
    QString path = folder.path("viewer.cds");

    SavedFile() {
        const QByteArray picture = bench::palettePicture72();
        RecordSet set = makeExportSet();
        set.create();
        for (int number = 1; number <= recordCount; ++number) {
            set.insert();
            set.setFieldInteger(noField, number);
            set.setFieldText(codeField, u"U+1F600");
            set.setFieldText(nameField, u"grinning face");
            set.setFieldBytes(imageField, picture);
            set.post();
        }
        saveToFile(set, path);
    }
};

const QString& savedFile() {
    static SavedFile file;
    return file.path;
}

void BM_Load_Ours_WithGridModel(benchmark::State& state) {
    for (auto _ : state) {
        RecordSet emojis = makeViewerSet();
        RecordTableModel model(emojis);
        loadFromFile(emojis, savedFile());
        emojis.first();
        // What a grid asks for one screen of rows.
        for (int row = 0; row < 20; ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                benchmark::DoNotOptimize(model.index(row, column).data());
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}

void BM_Load_Peer_EngineAlone(benchmark::State& state) {
    for (auto _ : state) {
        RecordSet emojis = makeViewerSet();
        loadFromFile(emojis, savedFile());
        emojis.first();
        benchmark::DoNotOptimize(emojis.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * recordCount);
}

void BM_ShowRecordPicture_Ours(benchmark::State& state) {
    const QByteArray png = bench::palettePicture72();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeRecordPicture(QByteArray(png)));
}

void BM_ShowRecordPicture_Peer_DecodeAlone(benchmark::State& state) {
    const QByteArray png = bench::palettePicture72();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodePng(png));
}

}  // namespace

BENCHMARK(BM_Load_Ours_WithGridModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Peer_EngineAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowRecordPicture_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowRecordPicture_Peer_DecodeAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
