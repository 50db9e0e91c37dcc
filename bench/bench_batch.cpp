// zephrane-batch as a user runs it, one whole process a run, beside `cat` of the same pictures in
// the same run: generate for all seven vendors and check, on a chart of 4,000 rows whose 28,000
// empty vendor cells markup names after numbered emoji pictures of 20 to 128 pixels.

#include "bench_data.h"
#include "chart/markup.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <vector>

extern char** environ;

using namespace zephrane;

namespace {

constexpr int rows = 4000;
constexpr int vendors = 7;

// Writes the chart and its pictures into a folder.
struct Chart {
    bench::Folder folder;
    QString chart;
    QString pictures;

    Chart() {
        QByteArray text = "\xE2\x84\x96;Code;Appl;Goog;FB;Wind;Twtr;Joy;Sams;CLDR Short Name\n";
        for (int row = 1; row <= rows; ++row)
            text += QByteArray::number(row) + ";U+1F600;;;;;;;;grinning face\n";
        chart = folder.write(QStringLiteral("chart.csv"), text + "Total\n");
        pictures = folder.path(QStringLiteral("pictures"));
        QDir().mkpath(pictures);
        QDir().mkpath(folder.path(QStringLiteral("out")));
        for (int number = 1, picture = 0; picture < rows * vendors;
             number = nextPictureNumber(number), ++picture)
            folder.write(QStringLiteral("pictures/") + pictureFileName(number),
                         bench::emojiPicture(picture));
    }
};

Chart& batchChart() {
    static Chart made;
    return made;
}

// Runs a program to its end, its output thrown away, and fails the benchmark unless it exits 0.
void run(benchmark::State& state, const std::vector<QByteArray>& arguments) {
    std::vector<char*> argv;
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int status = -1;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        waitpid(child, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        state.SkipWithError(("failed: " + arguments[0] + ' ' + arguments[1]).constData());
}

QByteArray bytes(const QString& text) {
    return text.toLocal8Bit();
}

void BM_Batch_GenerateAllVendors(benchmark::State& state) {
    const Chart& source = batchChart();
    for (auto _ : state) {
        run(state, {ZEPHRANE_BATCH, "generate", "--chart", bytes(source.chart), "--pictures",
                    bytes(source.pictures), "--markup", "--vendor", "all", "--out",
                    bytes(source.folder.path(QStringLiteral("out/{vendor}.cds"))), "--quiet"});
    }
    state.SetItemsProcessed(state.iterations() * rows * vendors);
}

void BM_Batch_CheckAllVendors(benchmark::State& state) {
    const Chart& source = batchChart();
    for (auto _ : state) {
        run(state, {ZEPHRANE_BATCH, "check", "--chart", bytes(source.chart), "--pictures",
                    bytes(source.pictures), "--markup"});
    }
    state.SetItemsProcessed(state.iterations() * rows * vendors);
}

void BM_Batch_Peer_CatPictures(benchmark::State& state) {
    const Chart& source = batchChart();
    for (auto _ : state)
        run(state, {"sh", "-c", "cd '" + bytes(source.pictures) + "' && cat -- * > /dev/null"});
    state.SetItemsProcessed(state.iterations() * rows * vendors);
}

}  // namespace

BENCHMARK(BM_Batch_GenerateAllVendors)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Batch_CheckAllVendors)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Batch_Peer_CatPictures)->Unit(benchmark::kMillisecond)->UseRealTime();
// --write-fixture=DIR writes the chart and its pictures into DIR instead, for timing by hand.
int main(int argc, char** argv) {
    const QString fixture = bench::takeArgument(argc, argv, "write-fixture");
    if (!fixture.isEmpty()) {
        const Chart& source = batchChart();
        QDir().mkpath(fixture);
        return QFile::copy(source.chart, fixture + QStringLiteral("/chart.csv")) &&
                       std::system(("cp -r '" + bytes(source.pictures) + "' '" + bytes(fixture) +
                                    "/pictures'")
                                       .constData()) == 0
                   ? 0
                   : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
