// zephrane-batch as a user runs it, one whole process a run, beside `cat` of the same pictures in
// the same run: generate for all seven vendors and check, on a chart of 4,000 rows whose 28,000
// empty vendor cells markup names after numbered emoji pictures of 20 to 128 pixels; and the same
// generation from the same pictures laid out as packages ship them, a folder per vendor with its
// files named after the codes, each vendor in its own spelling. And import of a saved full emoji
// list page beside a Python peer that parses it with html.parser and writes the same files, and
// beside cp -r of the folder it writes.

#include "bench_data.h"
#include "chart/chart_layout.h"
#include "chart/markup.h"
#include "emoji_drawing.h"
#include "list_page.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace zephrane;

namespace {

constexpr int rows = 4000;
constexpr int vendors = 7;

// Writes the chart and its pictures into a folder.
// The code of row `row`: a single code point, or now and then a ZWJ sequence.
QString codeOf(int row) {
    const QString point = QStringLiteral("U+") + QString::number(0x1F300 + row, 16).toUpper();
    return row % 5 == 0 ? QStringLiteral("U+1F468 U+200D ") + point : point;
}

// How each vendor's package names the picture of a code, given as hexadecimal code points.
QString packageName(int vendor, const QStringList& points) {
    switch (vendor) {
        case 0:
            return points.join(u'-') + QStringLiteral(".png");
        case 1:
            return QStringLiteral("emoji_u") + points.join(u'_') + QStringLiteral(".png");
        case 2:
            return points.join(u'-').toUpper() + QStringLiteral(".png");
        case 3:
            return QStringLiteral("u") + points.join(u'_') + QStringLiteral(".png");
        case 4:
            return points.join(u'-') + QStringLiteral("-fe0f.png");
        case 5:
            return points.join(u' ') + QStringLiteral(".png");
        default:
            return QStringLiteral("emoji_u") + points.join(u'-').toUpper() + QStringLiteral(".png");
    }
}

// The chart, its pictures numbered in one folder, and the same pictures in a folder per vendor.
struct Chart {
    bench::Folder folder;
    QString chart;
    QString numbered;
    QString byCode;

    Chart() {
        QByteArray text = "\xE2\x84\x96;Code;Appl;Goog;FB;Wind;Twtr;Joy;Sams;CLDR Short Name\n";
        for (int row = 1; row <= rows; ++row)
            text += QByteArray::number(row) + ';' + codeOf(row).toUtf8() + ";;;;;;;;an emoji\n";
        chart = folder.write(QStringLiteral("chart.csv"), text + "Total\n");
        numbered = folder.path(QStringLiteral("numbered"));
        byCode = folder.path(QStringLiteral("by-code"));
        QDir().mkpath(numbered);
        QDir().mkpath(folder.path(QStringLiteral("out")));
        for (int vendor = 0; vendor < vendors; ++vendor)
            QDir().mkpath(byCode + u'/' + chart::vendorName(vendor).toString());
        // Markup numbers a row's empty cells left to right: its seven vendor cells.
        for (int row = 1, number = 1; row <= rows; ++row) {
            QStringList points = codeOf(row).toLower().remove(QStringLiteral("u+")).split(u' ');
            for (int vendor = 0; vendor < vendors; ++vendor, number = nextPictureNumber(number)) {
                const QByteArray picture = drawnEmoji((row - 1) * vendors + vendor);
                folder.write(QStringLiteral("numbered/") + pictureFileName(number), picture);
                folder.write(
                    QStringLiteral("by-code/%1/%2")
                        .arg(chart::vendorName(vendor).toString(), packageName(vendor, points)),
                    picture);
            }
        }
    }
};

Chart& batchChart() {
    static Chart made;
    return made;
}

// Runs a program to its end, its output thrown away, and fails the benchmark unless it exits 0.
void run(benchmark::State& state, const std::vector<QByteArray>& arguments) {
    if (!bench::runProcess(arguments).exitedZero)
        state.SkipWithError(("failed: " + arguments[0] + ' ' + arguments[1]).constData());
}

QByteArray bytes(const QString& text) {
    return text.toLocal8Bit();
}

void generateAllVendors(benchmark::State& state, const QString& pictures) {
    const Chart& source = batchChart();
    for (auto _ : state) {
        run(state, {ZEPHRANE_BATCH, "generate", "--chart", bytes(source.chart), "--pictures",
                    bytes(pictures), "--markup", "--vendor", "all", "--out",
                    bytes(source.folder.path(QStringLiteral("out/{vendor}.cds"))), "--quiet"});
    }
    state.SetItemsProcessed(state.iterations() * rows * vendors);
}

void BM_Batch_GenerateAllVendors(benchmark::State& state) {
    generateAllVendors(state, batchChart().numbered);
}

void BM_Batch_GenerateAllVendorsByCode(benchmark::State& state) {
    generateAllVendors(state, batchChart().byCode);
}

void BM_Batch_CheckAllVendors(benchmark::State& state) {
    const Chart& source = batchChart();
    for (auto _ : state) {
        run(state, {ZEPHRANE_BATCH, "check", "--chart", bytes(source.chart), "--pictures",
                    bytes(source.numbered), "--markup"});
    }
    state.SetItemsProcessed(state.iterations() * rows * vendors);
}

void BM_Batch_Peer_CatPictures(benchmark::State& state) {
    const Chart& source = batchChart();
    for (auto _ : state)
        run(state, {"sh", "-c", "cd '" + bytes(source.numbered) + "' && cat -- * > /dev/null"});
    state.SetItemsProcessed(state.iterations() * rows * vendors);
}

// A saved full emoji list page of 3,950 emoji with 25,000 pictures of 20 to 128 pixels (about
// 140 MB), made once in the markup of the published page.
struct ListPage {
    bench::Folder folder;
    QString page;
    QString imported;  // what import wrote, for cp -r to copy
    int runs = 0;

    ListPage() {
        page = folder.path(QStringLiteral("full-emoji-list.html"));
        QFile file(page);
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(page));
        testing::writeListPage(file, {});
        file.close();
        imported = folder.path(QStringLiteral("imported"));
        if (std::system(("'" ZEPHRANE_BATCH "' import '" + bytes(page) + "' --out '" +
                         bytes(imported) + "' --quiet")
                            .constData()) != 0)
            qFatal("the import of the benchmark page failed");
    }

    // A folder that is not there yet, for one run to make.
    QByteArray newFolder() { return bytes(folder.path(QStringLiteral("run%1").arg(++runs))); }
};

ListPage& listPage() {
    static ListPage made;
    return made;
}

// Times a command that makes a new folder each run; the folders are removed between runs.
void timeFolderMaker(benchmark::State& state,
                     const std::function<std::vector<QByteArray>(const QByteArray& out)>& command) {
    ListPage& page = listPage();
    for (auto _ : state) {
        const QByteArray out = page.newFolder();
        run(state, command(out));
        state.PauseTiming();
        QDir(QString::fromLocal8Bit(out)).removeRecursively();
        state.ResumeTiming();
    }
}

void BM_Batch_ImportListPage(benchmark::State& state) {
    timeFolderMaker(state, [](const QByteArray& out) -> std::vector<QByteArray> {
        return {ZEPHRANE_BATCH, "import", bytes(listPage().page), "--out", out, "--quiet"};
    });
}

void BM_Batch_Peer_PythonImportListPage(benchmark::State& state) {
    timeFolderMaker(state, [](const QByteArray& out) -> std::vector<QByteArray> {
        return {"python3", ZEPHRANE_SOURCE_DIR "/bench/peers/list_page_import.py", out,
                bytes(listPage().page)};
    });
}

void BM_Batch_Peer_CopyImportedFolder(benchmark::State& state) {
    timeFolderMaker(state, [](const QByteArray& out) -> std::vector<QByteArray> {
        return {"cp", "-r", bytes(listPage().imported), out};
    });
}

}  // namespace

BENCHMARK(BM_Batch_GenerateAllVendors)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Batch_GenerateAllVendorsByCode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Batch_CheckAllVendors)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Batch_Peer_CatPictures)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Batch_ImportListPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Batch_Peer_PythonImportListPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Batch_Peer_CopyImportedFolder)->Unit(benchmark::kMillisecond)->UseRealTime();
// --write-fixture=DIR writes the chart and its pictures into DIR instead, for timing by hand.
int main(int argc, char** argv) {
    const QString fixture = bench::takeArgument(argc, argv, "write-fixture");
    if (!fixture.isEmpty()) {
        const Chart& source = batchChart();
        QDir().mkpath(fixture);
        return std::system(("cp -r '" + bytes(source.chart) + "' '" + bytes(source.numbered) +
                            "' '" + bytes(source.byCode) + "' '" + bytes(fixture) + "'")
                               .constData());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
