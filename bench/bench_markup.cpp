// Markup by code where many files spell one code and many rows name it: N files in Goog's folder
// that all spell U+1F600 (zeros, letter case, U+FE0F and extensions told apart only by their
// spelling), and a chart of N rows naming U+1F600 with U+FE0F repeated more often than any file
// spells it, so that no file matches the row's spelling exactly and every candidate is weighed.
// Beside it the peer: the same chart marked up with numbered names, with no folder to look in.
// Eight times the files and rows should cost eight times as long, not sixty-four.
//
// And the road as a user takes it, whole processes: `check --markup` of the test file's emoji
// with every vendor's folder by code (Noto's pictures, drawn by an import, under each vendor's
// name), beside the same rows and pictures as a numbered folder, with the peak memory of each.

#include "bench_data.h"
#include "chart/chart_rows.h"
#include "chart/code_folders.h"
#include "chart/markup.h"
#include "core/parallel_work.h"

#include <QDir>

#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <unistd.h>
#include <map>
#include <memory>

using namespace zephrane;

namespace {

// The i-th spelling of U+1F600 in a file name: leading zeros, a letter case of the extension,
// and one to five U+FE0F joined by "-", "_" or " ", the joins counted in base 3.
QString spellingOf(int index) {
    static const QStringList extensions = {"png", "PNG", "Png", "pNg", "gif", "GIF", "bmp", "BMP"};
    QString name = QString(index % 4, u'0') + QStringLiteral("1f600");
    const QString extension = extensions[(index / 4) % 8];
    int joins = index / 32;
    int selectors = 1;
    for (int patterns = 3; joins >= patterns; patterns *= 3, ++selectors)
        joins -= patterns;
    for (int selector = 0; selector < selectors; ++selector, joins /= 3)
        name += QStringLiteral("-_ ")[joins % 3] + QStringLiteral("fe0f");
    return name + u'.' + extension;
}

struct Chart {
    bench::Folder folder;
    QByteArray text;

    explicit Chart(int count) {
        QDir().mkpath(folder.path(QStringLiteral("pictures/Goog")));
        for (int index = 0; index < count; ++index)
            folder.write(QStringLiteral("pictures/Goog/") + spellingOf(index), QByteArray());
        text = "\xE2\x84\x96;Code;Appl;Goog;FB;Wind;Twtr;Joy;Sams;CLDR Short Name\n";
        const QByteArray code = "U+1F600" + QByteArray(" U+FE0F").repeated(6);
        for (int row = 1; row <= count; ++row)
            text += QByteArray::number(row) + ';' + code + ";-;;-;-;-;-;-;grinning face\n";
        text += "Total\n";
    }
};

Chart& chart(int count) {
    static std::map<int, std::unique_ptr<Chart>> charts;
    auto& made = charts[count];
    if (!made) made = std::make_unique<Chart>(count);
    return *made;
}

// The folder listed and every row marked up, as generate --markup does before it reads pictures.
void BM_MarkupByCode_Ours_OneCodeManyFiles(benchmark::State& state) {
    Chart& source = chart(int(state.range(0)));
    for (auto _ : state) {
        const CodeFolders folders = CodeFolders::in(source.folder.path(QStringLiteral("pictures")));
        const ChartFileRows rows(source.text, Markup(folders));
        if (rows.markupDone()->tallies()[1].foundByCode != state.range(0))
            state.SkipWithError("a row was not named by code");
    }
    state.SetComplexityN(state.range(0));
}

void BM_MarkupByCode_Peer_Numbered(benchmark::State& state) {
    Chart& source = chart(int(state.range(0)));
    for (auto _ : state) {
        const ChartFileRows rows(source.text, Markup());
        benchmark::DoNotOptimize(rows.rowBound());
    }
    state.SetComplexityN(state.range(0));
}

// Hard links, as a link to a file elsewhere would lead out of the picture folder.
void hardLink(const QString& file, const QString& name) {
    ::link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData());
}

// The test file imported with Noto's pictures for Goog, the same pictures under every vendor's
// name, and a numbered folder of them: one picture a cell, linked, numbered as markup names them.
struct TestFileSet {
    bench::Folder folder;
    QString chart;
    QString byCode;
    QString numbered;
    bool made = false;

    TestFileSet() {
        const QString out = folder.path(QStringLiteral("set"));
        if (!bench::runProcess({ZEPHRANE_BATCH, "import", "/usr/share/unicode/emoji/emoji-test.txt",
                                "--font", "Goog=/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
                                "--out", out.toLocal8Bit(), "--quiet"})
                 .exitedZero)
            return;
        chart = out + QStringLiteral("/chart.csv");
        byCode = out + QStringLiteral("/pictures");
        numbered = folder.path(QStringLiteral("numbered"));
        QDir().mkpath(numbered);
        for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
            const QString name = chart::vendorName(vendor).toString();
            if (name != u"Goog") QDir().mkpath(byCode + u'/' + name);
        }
        QFile file(chart);
        if (!file.open(QIODevice::ReadOnly)) return;
        const ChartFileRows rows(file.readAll(), Markup());
        int number = 1;
        rows.forEach([&](const ChartRow& row) {
            const std::optional<QString> spelling = codeSpelling(row.cell(chart::codeColumn));
            for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
                const QString picture =
                    byCode + QStringLiteral("/Goog/") + spelling.value_or(QString()) + ".png";
                if (spelling && QFileInfo::exists(picture)) {
                    const QString vendorFolder =
                        byCode + u'/' + chart::vendorName(vendor).toString() + u'/';
                    hardLink(picture, numbered + u'/' + pictureFileName(number));
                    if (vendor != 1) hardLink(picture, vendorFolder + *spelling + ".png");
                }
                number = nextPictureNumber(number);
            }
        });
        made = true;
    }
};

TestFileSet& testFileSet() {
    static TestFileSet made;
    return made;
}

void checkWithMarkup(benchmark::State& state, const QString& pictures) {
    const TestFileSet& set = testFileSet();
    if (!set.made) return state.SkipWithError("the test file or Noto Color Emoji is missing");
    double peak = 0;
    for (auto _ : state) {
        const bench::ProcessRun run =
            bench::runProcess({ZEPHRANE_BATCH, "check", "--chart", set.chart.toLocal8Bit(),
                               "--pictures", pictures.toLocal8Bit(), "--markup"});
        if (!run.exitedZero) state.SkipWithError("check failed");
        peak = qMax(peak, run.peakMegabytes);
    }
    state.counters["peak_MB"] = peak;
    state.counters["cores"] = double(usableCores());
}

void BM_MarkupByCode_Ours_TestFileCheck(benchmark::State& state) {
    checkWithMarkup(state, testFileSet().byCode);
}

void BM_MarkupByCode_Peer_NumberedCheck(benchmark::State& state) {
    checkWithMarkup(state, testFileSet().numbered);
}

}  // namespace

BENCHMARK(BM_MarkupByCode_Ours_TestFileCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MarkupByCode_Peer_NumberedCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MarkupByCode_Ours_OneCodeManyFiles)
    ->Arg(1'000)
    ->Arg(8'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_MarkupByCode_Peer_Numbered)
    ->Arg(1'000)
    ->Arg(8'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_MAIN();
