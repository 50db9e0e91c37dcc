// Generate and Load as the window runs them, on its worker with the window's thread waiting for
// the result, beside the same work as zephrane-batch does it on one thread: a chart of 3,953
// rows whose 3,783 Appl pictures are real emoji of 20 to 128 pixels, and the file saved of them.

#include "bench_application.h"
#include "bench_data.h"
#include "chart/chart_rows.h"
#include "chart/generation.h"
#include "core/emoji_fields.h"
#include "emoji_drawing.h"
#include "gui/file_dialogs.h"
#include "gui/main_window.h"
#include "packet/packet_file.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

using namespace zephrane;

namespace {

constexpr int rowCount = 3953;

// Answers the window's dialogs with the files of the benchmark.
class Answers : public FileDialogBackend {
  public:
    std::deque<QString> paths;
    std::optional<QString> askOpenFile(QWidget*, const QString&) override { return next(); }
    std::optional<QStringList> askFolderOrFiles(QWidget*, const QString&) override {
        const std::optional<QString> path = next();
        if (!path) return std::nullopt;
        return QStringList{*path};
    }
    std::optional<QString> askNewFolder(QWidget*, const NewFolderRequest&) override {
        return next();
    }
    std::optional<QString> askSaveFile(QWidget*, const SaveFileRequest&) override { return next(); }

  private:
    std::optional<QString> next() {
        if (paths.empty()) return std::nullopt;
        QString path = paths.front();
        paths.pop_front();
        return path;
    }
};

// The chart, every 23rd row without an Appl picture ("-"), its pictures and the file of its
// Appl records.
struct Set {
    bench::Folder folder;
    QString chart = folder.path("chart.csv");
    QString pictures = folder.path("pictures");
    QString saved = folder.path("appl.xml");
    QByteArray chartBytes;

    Set() {
        QDir().mkpath(pictures);
        chartBytes = "\xE2\x84\x96;Code;Appl;Goog;FB;Wind;Twtr;Joy;Sams;CLDR Short Name\n";
        for (int row = 1; row <= rowCount; ++row) {
            const QByteArray name = "image" + QByteArray::number(row) + ".png";
            if (row % 23 != 0) folder.write("pictures/" + name, drawnEmoji(row));
            chartBytes += QByteArray::number(row) + ";U+1F" + QByteArray::number(600 + row, 16) +
                          ";" + (row % 23 != 0 ? name : QByteArray("-")) +
                          ";-;-;-;-;-;-;grinning face\n";
        }
        chartBytes += "Total\n";
        folder.write("chart.csv", chartBytes);
        const ChartFileRows rows(chartBytes, std::nullopt);
        std::optional<std::vector<VendorRecords>> generated =
            generateRecords(rows, PictureFolder(pictures + u'/'), {0}, {});
        pendingPacketFile(saved, emojiFields(), generated->front().records).commit();
    }
};

Set& set() {
    static Set made;
    return made;
}

// The window with the chart opened and split and the picture folder chosen.
struct Window {
    Answers answers;
    ChartSession session;
    MainWindow form{session, answers};

    Window() {
        answers.paths = {set().chart, set().pictures};
        form.findChild<QPushButton*>(QStringLiteral("openChartButton"))->click();
        form.findChild<QPushButton*>(QStringLiteral("pictureFolderButton"))->click();
        form.findChild<QPushButton*>(QStringLiteral("splitButton"))->click();
        form.findChild<QComboBox*>(QStringLiteral("vendorBox"))->setCurrentIndex(0);
    }
    void click(const char* button) {
        form.findChild<QPushButton*>(QString::fromLatin1(button))->click();
        form.settle(600'000);
    }
};

void BM_Generate_Window(benchmark::State& state) {
    Window window;
    for (auto _ : state) {
        window.click("generateButton");
        benchmark::DoNotOptimize(window.form.session().exportSet().rowCount());
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

// zephrane-batch's road: the chart's rows walked from its bytes, on one thread. The records made
// before are held until the new ones are made, as the window holds its set: a generation that
// fails leaves it as it was. So both keep the same bytes.
void BM_Generate_Batch(benchmark::State& state) {
    const PictureFolder folder(set().pictures + u'/');
    std::optional<std::vector<VendorRecords>> held;
    for (auto _ : state) {
        const ChartFileRows rows(set().chartBytes, std::nullopt);
        std::optional<std::vector<VendorRecords>> made = generateRecords(rows, folder, {0}, {});
        held = std::move(made);
        benchmark::DoNotOptimize(held);
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void BM_Load_Window(benchmark::State& state) {
    Window window;
    for (auto _ : state) {
        window.answers.paths = {set().saved};
        window.click("loadButton");
        benchmark::DoNotOptimize(window.form.session().viewerSet().rowCount());
    }
}

// zephrane-batch's road: the file read and opened in a set of the viewer's fields, which holds
// the records read before until the new ones are in, as the window's does.
void BM_Load_Batch(benchmark::State& state) {
    RecordSet viewer = makeViewerSet();
    for (auto _ : state) {
        viewer.openFrom(readPacketFile(set().saved));
        benchmark::DoNotOptimize(viewer.rowCount());
    }
}

BENCHMARK(BM_Generate_Window)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Generate_Batch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load_Window)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load_Batch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::runInApplication(argc, argv);
}
