// Generating the export set from a chart of 10,000 rows and a folder of 64 x 64 PNG pictures,
// beside a plain loop that opens and reads the same files; and with bound edits following every
// record, at two sizes, to show that the bindings keep the work linear.

#include "bench_data.h"
#include "chart/chart_layout.h"
#include "chart/generation.h"
#include "chart/markup.h"
#include "core/emoji_fields.h"
#include "core/file_reader.h"
#include "gui/field_link.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

using namespace zephrane;

namespace {

struct Chart {
    bench::Folder folder;
    std::unique_ptr<SourceGrid> grid;
    int rows;

    Chart(int emoji, const QByteArray& picture) : rows(emoji + 1) {
        QByteArray text = "\xE2\x84\x96;Code;Appl;Goog;FB;Wind;Twtr;Joy;Sams;CLDR Short Name\n";
        grid = std::make_unique<SourceGrid>(chart::columnCount, rows, chart::fixedRows,
                                            chart::fixedColumns);
        for (int row = 1; row < rows; ++row) {
            const QString name = pictureFileName(row);
            folder.write(name, picture);
            grid->setLeadingCells(
                row, {u"1", u"U+1F600", name, u"", u"", u"", u"", u"", u"", u"grinning face"});
            text += "1;U+1F600;" + name.toUtf8() + ";-;-;-;-;-;-;grinning face\n";
        }
        folder.write(QStringLiteral("chart.csv"), text + "footer\n");
    }
};

// A chart of `emoji` rows with noisy 64 x 64 RGBA pictures that compress badly, or (`drawn`)
// with the example's Goog face, a 72 x 72 RGBA picture of flat shapes as emoji are drawn.
Chart& chart(int emoji, bool drawn = false) {
    static std::map<std::pair<int, bool>, std::unique_ptr<Chart>> charts;
    auto& made = charts[{emoji, drawn}];
    if (!made) {
        made = std::make_unique<Chart>(
            emoji, drawn ? bench::examplePicture("image002.png") : bench::rgbaPicture64());
    }
    return *made;
}

// An edit that only keeps what it is shown, as a window's edit would.
class HeldText : public TextControl {
  public:
    QString text() const override { return text_; }
    void showText(const QString& text) override { text_ = text; }

  private:
    QString text_;
};

void BM_Generate_Ours(benchmark::State& state) {
    Chart& source = chart(int(state.range(0)));
    const bool bound = state.range(1) != 0;
    for (auto _ : state) {
        RecordSet set = makeExportSet();
        std::vector<HeldText> edits(3);
        std::vector<std::unique_ptr<FieldLink>> links;
        if (bound) {
            int index = 0;
            for (const char* field : {"No", "Code", "Name"})
                links.push_back(std::make_unique<FieldLink>(set, QString::fromLatin1(field),
                                                            edits[size_t(index++)], true));
        }
        GenerationSettings settings;
        settings.rowBound = source.rows;
        settings.vendorColumn = chart::firstVendorColumn;
        generateExportSet(set, *source.grid, PictureFolder(source.folder.path("")), settings);
        benchmark::DoNotOptimize(set.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel(bound ? "with bound edits" : "set alone");
}

void BM_Generate_Peer_ReadFiles(benchmark::State& state) {
    Chart& source = chart(int(state.range(0)));
    for (auto _ : state) {
        std::vector<QByteArray> pictures;
        pictures.reserve(size_t(source.rows));
        for (int row = 1; row < source.rows; ++row)
            pictures.push_back(readWholeFile(source.folder.path(pictureFileName(row))));
        benchmark::DoNotOptimize(pictures);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_Generate_Ours)
    ->Args({10'000, 0})
    ->Args({2'500, 1})
    ->Args({10'000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Generate_Peer_ReadFiles)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
