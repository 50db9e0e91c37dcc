// A set at one size and a sprite sheet, one whole zephrane-batch process a run, beside a Python
// peer with Pillow in the same run (bench/peers/pillow_pictures.py): a set of 3,953 pictures of
// 64 pixels made from Debian's Noto Color Emoji font, scaled to 32 pixels (generate --size 32,
// beside Image.resize(..., LANCZOS) on each picture saved as PNG), and drawn into a 32-pixel
// sheet (sheet --size 32, beside the resized pictures pasted into one image). Each run's peak
// memory is a counter, beside the sheet's own pixels.

#include "bench_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <vector>

using namespace zephrane;

namespace {

const QString testFile = QStringLiteral("/usr/share/unicode/emoji/emoji-test.txt");
const QString notoFont = QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
constexpr int recordCount = 3953;

QByteArray bytes(const QString& text) {
    return text.toLocal8Bit();
}

const QByteArray chartCaptions =
    "\xE2\x84\x96;Code;Appl;Goog;FB;Wind;Twtr;Joy;Sams;CLDR Short Name\n";

// A chart whose Appl cells name `pictures` in turn, one a row, 3,953 rows.
QByteArray chartNaming(const QStringList& pictures) {
    QByteArray chart = chartCaptions;
    for (int row = 1; row <= recordCount; ++row) {
        chart += QByteArray::number(row) + ";U+1F600;" +
                 bytes(pictures[(row - 1) % pictures.size()]) + ";-;-;-;-;-;-;grinning face\n";
    }
    return chart + "Total\n";
}

void runOrFail(const std::vector<QByteArray>& arguments) {
    if (!bench::runProcess(arguments).exitedZero)
        qFatal("the benchmark's set was not made: %s %s", arguments[0].constData(),
               arguments[1].constData());
}

// The set, made once: the font's 3,655 pictures (136 × 128) imported, named in turn by 3,953 rows
// and generated at 64 pixels; the records' pictures as files of their own, for the peer and for
// generate, with the chart naming them and the peer's list of them.
struct Set {
    bench::Folder folder;
    QString set64 = folder.path(QStringLiteral("set64.cds"));
    QString pictures64 = folder.path(QStringLiteral("p64"));
    QString chart64 = folder.path(QStringLiteral("chart64.csv"));
    QString list64 = folder.path(QStringLiteral("p64.txt"));

    Set() {
        const QString imported = folder.path(QStringLiteral("noto"));
        runOrFail({ZEPHRANE_BATCH, "import", bytes(testFile), "--font",
                   bytes(QStringLiteral("Goog=") + notoFont), "--out", bytes(imported), "--quiet"});
        QStringList fontPictures =
            QDir(imported + QStringLiteral("/pictures/Goog")).entryList(QDir::Files, QDir::Name);
        for (QString& name : fontPictures)
            name.prepend(QStringLiteral("Goog/"));
        const QString chart = folder.write(QStringLiteral("chart.csv"), chartNaming(fontPictures));
        runOrFail({ZEPHRANE_BATCH, "generate", "--chart", bytes(chart), "--pictures",
                   bytes(imported + QStringLiteral("/pictures")), "--vendor", "Appl", "--size",
                   "64", "--out", bytes(set64), "--quiet"});
        runOrFail({ZEPHRANE_BATCH, "extract", bytes(set64), bytes(pictures64)});
        QStringList numbered;
        QByteArray list;
        for (int row = 1; row <= recordCount; ++row) {
            numbered.append(QStringLiteral("%1.png").arg(row));
            list += bytes(pictures64) + '/' + QByteArray::number(row) + ".png\n";
        }
        folder.write(QStringLiteral("chart64.csv"), chartNaming(numbered));
        folder.write(QStringLiteral("p64.txt"), list);
    }
};

Set& set() {
    static Set made;
    return made;
}

// Times a command; its peak memory in megabytes is a counter.
void timeCommand(benchmark::State& state, const std::vector<QByteArray>& command) {
    if (!QFileInfo::exists(testFile) || !QFileInfo::exists(notoFont)) {
        state.SkipWithError("unicode-data and fonts-noto-color-emoji are needed");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        const bench::ProcessRun done = bench::runProcess(command);
        if (!done.exitedZero) state.SkipWithError(("failed: " + command[1]).constData());
        peak = qMax(peak, done.peakMegabytes);
    }
    state.counters["peak_MB"] = peak;
}

QByteArray out(const char* name) {
    return bytes(set().folder.path(QString::fromLatin1(name)));
}

std::vector<QByteArray> peer(const char* mode, const char* size, const char* outName) {
    return {ZEPHRANE_PYTHON,
            ZEPHRANE_SOURCE_DIR "/bench/peers/pillow_pictures.py",
            mode,
            size,
            bytes(set().list64),
            out(outName)};
}

void BM_SetSize_Generate32(benchmark::State& state) {
    timeCommand(state, {ZEPHRANE_BATCH, "generate", "--chart", bytes(set().chart64), "--pictures",
                        bytes(set().pictures64), "--vendor", "Appl", "--size", "32", "--out",
                        out("set32.cds"), "--quiet"});
}

void BM_SetSize_Peer_PillowResize32(benchmark::State& state) {
    timeCommand(state, peer("resize", "32", "peer32.bin"));
}

// A sheet at `cell` pixels; the sheet's own pixels in megabytes are a counter beside the peak.
void timeSheet(benchmark::State& state, int cell) {
    const QByteArray sheet = out("sheet.png");
    timeCommand(state, {ZEPHRANE_BATCH, "sheet", bytes(set().set64), "--size",
                        QByteArray::number(cell), "--out", sheet, "--quiet"});
    const int columns = 63;  // the square root of 3,953, rounded up; as many rows
    const double side = columns * (cell + 2);
    state.counters["sheet_pixels_MB"] = side * side * 4 / (1024.0 * 1024.0);
}

void BM_SetSize_Sheet32(benchmark::State& state) {
    timeSheet(state, 32);
}

void BM_SetSize_Peer_PillowSheet32(benchmark::State& state) {
    timeCommand(state, peer("sheet", "32", "peer-sheet.png"));
}

// The largest cell of these 3,953 records that a sheet of 4,096 pixels a side holds.
void BM_SetSize_Sheet63(benchmark::State& state) {
    timeSheet(state, 63);
}

}  // namespace

BENCHMARK(BM_SetSize_Generate32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SetSize_Peer_PillowResize32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SetSize_Sheet32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SetSize_Peer_PillowSheet32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SetSize_Sheet63)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
