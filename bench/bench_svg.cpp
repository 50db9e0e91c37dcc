// zephrane-batch import with a folder of SVG files, one whole process a run, beside the resvg
// peer (bench/peers/svg_pictures.mjs: resvg-js drawing each file and writing its PNG, one after
// another) in the same run: the twemoji set (@twemoji/svg, 3,723 files named by code) and the
// Fluent set's files drawn with gradients and filters (fluentui-emoji's icons/modern) that the
// test file's rows name, both at 72 px with Debian's Unicode emoji test file. bench/run.sh packs
// both from the npm registry into its work folder and passes them as --twemoji=DIR and
// --fluent=DIR. Each run's peak memory is a counter. Then the import's parts on one thread, a
// set at a time: the scan that bounds a file, the drawing (scan, librsvg and the conversion to
// straight alpha), the PNG encoding and the writing of the file.

#include "bench_data.h"
#include "chart/name_spelling.h"
#include "core/new_file.h"
#include "pictures/png_encoder.h"
#include "svg/svg_drawing.h"
#include "svg/svg_scan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

using namespace zephrane;

namespace {

const QString testFile = QStringLiteral("/usr/share/unicode/emoji/emoji-test.txt");
QString twemojiFolder;
QString fluentFolder;

QByteArray bytes(const QString& text) {
    return text.toLocal8Bit();
}

// The short names of the test file's fully-qualified rows.
QSet<QString> testFileSpellings() {
    QSet<QString> spellings;
    QFile file(testFile);
    if (!file.open(QIODevice::ReadOnly)) return spellings;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.contains("; fully-qualified")) continue;
        // "1F600 ; fully-qualified # 😀 E1.0 grinning face"
        const QString comment = QString::fromUtf8(line.mid(line.indexOf('#') + 1)).trimmed();
        const QString name = comment.section(u' ', 2);
        for (const QString& spelling : nameSpellings(name))
            spellings.insert(spelling);
    }
    return spellings;
}

// The twemoji folder, and the Fluent files that the test file's rows name, in a folder of their
// own.
struct Sets {
    bench::Folder folder;
    QString fluent;
    std::vector<QString> files[2];  // each set's SVG files
    Sets() {
        fluent = folder.path(QStringLiteral("fluent-modern"));
        QDir().mkpath(fluent);
        const QSet<QString> named = testFileSpellings();
        for (const QFileInfo& file : QDir(fluentFolder).entryInfoList({QStringLiteral("*.svg")})) {
            if (!named.contains(file.completeBaseName())) continue;
            // Hard links: the import reads no file through a link that leads elsewhere.
            const QString copy = QDir(fluent).filePath(file.fileName());
            if (::link(QFile::encodeName(file.absoluteFilePath()).constData(),
                       QFile::encodeName(copy).constData()) != 0)
                QFile::copy(file.absoluteFilePath(), copy);
        }
        for (int set = 0; set < 2; ++set) {
            const QDir dir(set == 0 ? twemojiFolder : fluent);
            for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.svg")}, QDir::Files))
                files[set].push_back(file.absoluteFilePath());
        }
    }
};

Sets& sets() {
    static Sets made;
    return made;
}

bool setsGiven(benchmark::State& state) {
    if (QFileInfo(twemojiFolder).isDir() && QFileInfo(fluentFolder).isDir() &&
        QFileInfo::exists(testFile))
        return true;
    state.SkipWithError("--twemoji=DIR, --fluent=DIR and unicode-data are needed (bench/run.sh)");
    return false;
}

QString setFolder(int set) {
    return set == 0 ? twemojiFolder : sets().fluent;
}

// Runs the command into a new folder each time, the folder removed outside the clock.
void timeWholeRuns(benchmark::State& state,
                   const std::function<std::vector<QByteArray>(const QByteArray& out)>& command) {
    if (!setsGiven(state)) return;
    Sets& made = sets();
    double peak = 0;
    int runs = 0;
    for (auto _ : state) {
        const QByteArray out = bytes(made.folder.path(QStringLiteral("out-%1").arg(runs++)));
        const bench::ProcessRun done = bench::runProcess(command(out));
        if (!done.exitedZero) {
            state.SkipWithError("the run failed");
            break;
        }
        peak = qMax(peak, done.peakMegabytes);
        state.PauseTiming();
        QDir(QString::fromLocal8Bit(out)).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    state.counters["files"] = double(made.files[state.range(0)].size());
}

void BM_Svg_Import(benchmark::State& state) {
    const QByteArray vendor = state.range(0) == 0 ? "Twtr=" : "Wind=";
    timeWholeRuns(state, [&](const QByteArray& out) {
        return std::vector<QByteArray>{ZEPHRANE_BATCH,
                                       "import",
                                       bytes(testFile),
                                       "--svg",
                                       vendor + bytes(setFolder(int(state.range(0)))),
                                       "--out",
                                       out,
                                       "--quiet"};
    });
}

void BM_Svg_Peer_Resvg(benchmark::State& state) {
    timeWholeRuns(state, [&](const QByteArray& out) {
        return std::vector<QByteArray>{"node", ZEPHRANE_SOURCE_DIR "/bench/peers/svg_pictures.mjs",
                                       "72", bytes(setFolder(int(state.range(0)))), out};
    });
}

// Each file of the set read, outside the clock.
std::vector<QByteArray> documents(int set) {
    std::vector<QByteArray> all;
    for (const QString& path : sets().files[set]) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) all.push_back(file.readAll());
    }
    return all;
}

void BM_Svg_Part_Scan(benchmark::State& state) {
    if (!setsGiven(state)) return;
    const std::vector<QByteArray> all = documents(int(state.range(0)));
    for (auto _ : state) {
        for (const QByteArray& document : all)
            benchmark::DoNotOptimize(svg::scanSvg(document, 72));
    }
    state.SetItemsProcessed(state.iterations() * qint64(all.size()));
}

void BM_Svg_Part_Draw(benchmark::State& state) {
    if (!setsGiven(state)) return;
    const std::vector<QByteArray> all = documents(int(state.range(0)));
    for (auto _ : state) {
        for (const QByteArray& document : all)
            benchmark::DoNotOptimize(svg::drawSvg(document, 72));
    }
    state.SetItemsProcessed(state.iterations() * qint64(all.size()));
}

void BM_Svg_Part_EncodePng(benchmark::State& state) {
    if (!setsGiven(state)) return;
    std::vector<RgbaPicture> drawn;
    for (const QByteArray& document : documents(int(state.range(0))))
        drawn.push_back(svg::drawSvg(document, 72));
    for (auto _ : state) {
        for (const RgbaPicture& picture : drawn)
            benchmark::DoNotOptimize(encodeRgbaPng(picture));
    }
    state.SetItemsProcessed(state.iterations() * qint64(drawn.size()));
}

void BM_Svg_Part_Write(benchmark::State& state) {
    if (!setsGiven(state)) return;
    std::vector<QByteArray> pngs;
    for (const QByteArray& document : documents(int(state.range(0))))
        pngs.push_back(svg::svgToPng(document, 72));
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = sets().folder.path(QStringLiteral("written-%1").arg(runs++));
        QDir().mkpath(path);
        const int folder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
        state.ResumeTiming();
        for (size_t at = 0; at < pngs.size(); ++at)
            writeNewFile(folder, QByteArray::number(qulonglong(at)) + ".png", pngs[at], path);
        state.PauseTiming();
        ::close(folder);
        QDir(path).removeRecursively();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * qint64(pngs.size()));
}

}  // namespace

// Argument 0: twemoji; 1: the Fluent set's files with filters.
BENCHMARK(BM_Svg_Import)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Svg_Peer_Resvg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Svg_Part_Scan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Svg_Part_Draw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Svg_Part_EncodePng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Svg_Part_Write)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    twemojiFolder = bench::takeArgument(argc, argv, "twemoji");
    fluentFolder = bench::takeArgument(argc, argv, "fluent");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
