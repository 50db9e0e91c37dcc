// zephrane-batch import with a colour emoji font, one whole process a run, beside a Python peer
// that does the same in the same run: the Unicode emoji test file of Debian's unicode-data with
// Debian's Noto Color Emoji font (PNG bitmaps; the peer shapes with hb-shape and takes the PNGs
// with fontTools), and with a COLR version 0 font of one four-layer glyph per sequence made by
// bench/peers/make_colr_font.py (the peer draws with FreeType's Python binding). Each run's peak
// memory is a counter beside the font's size.

#include "bench_data.h"

#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

using namespace zephrane;

namespace {

const QString testFile = QStringLiteral("/usr/share/unicode/emoji/emoji-test.txt");
const QString bitmapFont = QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");

QByteArray bytes(const QString& text) {
    return text.toLocal8Bit();
}

// Runs a program to its end; its peak resident memory in megabytes, or a skipped benchmark
// unless it exits 0.
double run(benchmark::State& state, const std::vector<QByteArray>& arguments) {
    const bench::ProcessRun done = bench::runProcess(arguments);
    if (!done.exitedZero)
        state.SkipWithError(("failed: " + arguments[0] + ' ' + arguments[1]).constData());
    return done.peakMegabytes;
}

struct Fonts {
    bench::Folder folder;
    QString layered;
    int runs = 0;

    Fonts() {
        layered = folder.path(QStringLiteral("layers.ttf"));
        const QByteArray make = "'" ZEPHRANE_PYTHON "' '" ZEPHRANE_SOURCE_DIR
                                "/bench/peers/make_colr_font.py' '" +
                                bytes(testFile) + "' '" + bytes(layered) + "'";
        if (std::system(make.constData()) != 0) qFatal("the COLR font was not made");
    }
    QByteArray newFolder() { return bytes(folder.path(QStringLiteral("run%1").arg(++runs))); }
};

Fonts& fonts() {
    static Fonts made;
    return made;
}

// Times a command that makes a new folder each run; the folders are removed between runs.
void timeFolderMaker(benchmark::State& state, const QString& font,
                     const std::function<std::vector<QByteArray>(const QByteArray& out)>& command) {
    if (!QFileInfo::exists(testFile) || !QFileInfo::exists(bitmapFont)) {
        state.SkipWithError("unicode-data and fonts-noto-color-emoji are needed");
        return;
    }
    Fonts& made = fonts();  // made before the clock starts
    double peak = 0;
    for (auto _ : state) {
        const QByteArray out = made.newFolder();
        peak = qMax(peak, run(state, command(out)));
        state.PauseTiming();
        QDir(QString::fromLocal8Bit(out)).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    state.counters["font_MB"] = double(QFileInfo(font).size()) / (1024.0 * 1024.0);
}

std::vector<QByteArray> ourImport(const QString& vendorFont, const QByteArray& out) {
    return {ZEPHRANE_BATCH, "import", bytes(testFile), "--font", bytes(vendorFont),
            "--out",        out,      "--quiet"};
}

std::vector<QByteArray> peer(const QString& font, const QByteArray& out) {
    return {ZEPHRANE_PYTHON, ZEPHRANE_SOURCE_DIR "/bench/peers/font_pictures.py", bytes(font),
            bytes(testFile), out};
}

void BM_Fonts_ImportBitmapFont(benchmark::State& state) {
    timeFolderMaker(state, bitmapFont, [](const QByteArray& out) {
        return ourImport(QStringLiteral("Goog=") + bitmapFont, out);
    });
}

void BM_Fonts_Peer_PythonBitmapFont(benchmark::State& state) {
    timeFolderMaker(state, bitmapFont, [](const QByteArray& out) { return peer(bitmapFont, out); });
}

void BM_Fonts_ImportColrFont(benchmark::State& state) {
    timeFolderMaker(state, fonts().layered, [](const QByteArray& out) {
        return ourImport(QStringLiteral("Twtr=") + fonts().layered, out);
    });
}

void BM_Fonts_Peer_PythonColrFont(benchmark::State& state) {
    timeFolderMaker(state, fonts().layered,
                    [](const QByteArray& out) { return peer(fonts().layered, out); });
}

}  // namespace

BENCHMARK(BM_Fonts_ImportBitmapFont)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fonts_Peer_PythonBitmapFont)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fonts_ImportColrFont)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fonts_Peer_PythonColrFont)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_MAIN();
