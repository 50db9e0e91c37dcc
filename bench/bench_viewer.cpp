// Loading 100,000 records into the viewer set with the viewer grid's model on it, beside the
// engine's load alone; showing a record's 72 x 72 palette picture beside decoding it alone;
// showing and typing into a name of a megabyte through the window's bound line edit, beside a
// bare QLineEdit and a QPlainTextEdit without wrapping that hold the whole text; finding among
// 100,000 records of the test file's names and codes a key at a time, through the window's find
// and grid, beside Qt's QSortFilterProxyModel filtering the same model; and the first screen of
// the viewer grid's thumbnails after a set is opened, beside a grid without thumbnails.

#include "bench_application.h"
#include "bench_data.h"
#include "core/emoji_fields.h"
#include "gui/action_runner.h"
#include "gui/bound_edit.h"
#include "gui/record_filter_model.h"
#include "gui/record_finder.h"
#include "gui/record_grid_view.h"
#include "gui/record_table_model.h"
#include "gui/thumbnail_loader.h"
#include "lists/test_file_reader.h"
#include "packet/packet_file.h"
#include "pictures/png_decoder.h"
#include "pictures/record_picture.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSortFilterProxyModel>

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

// A megabyte of words, as a name that a file may declare that wide holds.
const QString& longName() {
    static const QString name = [] {
        QString text;
        while (text.size() < (1 << 20) - 16)
            text += u"grinning face with big eyes ";
        return text;
    }();
    return name;
}

// Shows a text and then a short one, drawn each time as a screen would; `show` puts a text in.
template <typename Widget, typename Show>
void showLongThenShort(benchmark::State& state, Widget& widget, Show show) {
    widget.resize(400, 30);
    widget.show();
    for (auto _ : state) {
        show(longName());
        benchmark::DoNotOptimize(widget.grab());
        show(QStringLiteral("grinning face"));
        benchmark::DoNotOptimize(widget.grab());
    }
}

// Types a character and takes it back, drawn each time.
void typeAndTakeBack(benchmark::State& state, QWidget& widget) {
    widget.setFocus();
    for (auto _ : state) {
        for (int key : {int(Qt::Key_X), int(Qt::Key_Backspace)}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                            key == Qt::Key_X ? QStringLiteral("x") : QString());
            QApplication::sendEvent(&widget, &press);
            benchmark::DoNotOptimize(widget.grab());
        }
    }
}

// The viewer set of two records, the first with the long name, bound to a line edit.
struct BoundLongName {
    RecordSet set{QStringLiteral("Wide"), wideFields()};
    QLineEdit edit;
    ActionRunner runner{&edit};
    BoundEdit bound{&edit, set, QStringLiteral("Name"), true, runner};

    BoundLongName() {
        set.create();
        for (const QString& name : {longName(), QStringLiteral("grinning face")}) {
            set.insert();
            set.setFieldText(nameField, name);
            set.post();
        }
    }
    static std::vector<FieldDef> wideFields() {
        std::vector<FieldDef> fields = emojiFields();
        fields[nameField].width = 1 << 20;
        return fields;
    }
};

void BM_ShowLongName_Ours_BoundEdit(benchmark::State& state) {
    BoundLongName bound;
    showLongThenShort(state, bound.edit, [&](const QString& name) {
        if (name.size() > 100)
            bound.set.first();
        else
            bound.set.next();
    });
}

void BM_ShowLongName_Peer_LineEdit(benchmark::State& state) {
    QLineEdit edit;
    edit.setMaxLength(1 << 21);
    showLongThenShort(state, edit, [&](const QString& name) { edit.setText(name); });
}

void BM_ShowLongName_Peer_PlainTextEditNoWrap(benchmark::State& state) {
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    showLongThenShort(state, edit, [&](const QString& name) { edit.setPlainText(name); });
}

void BM_TypeInLongName_Ours_BoundEdit(benchmark::State& state) {
    BoundLongName bound;
    bound.set.first();
    bound.edit.show();
    typeAndTakeBack(state, bound.edit);
}

void BM_TypeInLongName_Peer_LineEdit(benchmark::State& state) {
    QLineEdit edit;
    edit.setMaxLength(1 << 21);
    edit.setText(longName());
    edit.show();
    typeAndTakeBack(state, edit);
}

void BM_TypeInLongName_Peer_PlainTextEditNoWrap(benchmark::State& state) {
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.setPlainText(longName());
    edit.resize(400, 30);
    edit.show();
    typeAndTakeBack(state, edit);
}

// 100,000 records named and coded as the test file's emoji are, in its order again and again.
const std::vector<Record>& testFileRecords() {
    static const std::vector<Record> records = [] {
        QFile file(QStringLiteral("/usr/share/unicode/emoji/emoji-test.txt"));
        if (!file.open(QIODevice::ReadOnly)) qFatal("unicode-data is needed");
        std::vector<lists::ListRow> rows;
        lists::readTestFile(file.readAll(), 0,
                            {[&](lists::ListRow&& row) { rows.push_back(std::move(row)); },
                             [](lists::ListProblem&&) {}, [](qint64) { return true; }});
        std::vector<Record> made;
        for (int number = 1; number <= recordCount; ++number) {
            const lists::ListRow& row = rows[size_t(number - 1) % rows.size()];
            made.push_back({Value::ofInteger(number), Value::ofBytes(row.code.toUtf8()),
                            Value::ofBytes(row.name.toUtf8()), Value()});
        }
        return made;
    }();
    return records;
}

// The viewer's grid as the window has it, over a set of records, shown.
struct ShownGrid {
    RecordSet set = makeViewerSet();
    RecordTableModel records{set};
    RecordFilterModel filter{records};
    RecordGridView grid;
    ActionRunner runner{&grid};

    explicit ShownGrid(std::vector<Record> opened) {
        grid.setRecordModel(&filter, &runner);
        grid.setRowHeight(27);  // the window's at 96 dpi
        grid.resize(353, 176);
        grid.show();
        set.openFrom(DataPacket{emojiFields(), std::move(opened)});
        QApplication::processEvents();
    }
};

// Each key of "fox" typed, as the find box hands it on: the finder's job on the window's pool
// (its copy of the set's codes and names made before the first), the rows found shown by the
// grid, and the grid drawn.
void BM_FindPerKey_Ours_Finder(benchmark::State& state) {
    ShownGrid shown(testFileRecords());
    QEventLoop loop;
    RecordFinder finder(shown.records, [&](const std::optional<std::vector<int>>& rows) {
        shown.filter.showRows(rows);
        shown.grid.repaint();
        loop.quit();
    });
    const auto find = [&](const QString& text) {
        finder.find(text);
        loop.exec();
    };
    find(QStringLiteral("x"));  // the set made ready to be searched
    for (auto _ : state) {
        for (const char* text : {"f", "fo", "fox"})
            find(QString::fromLatin1(text));
    }
    state.SetItemsProcessed(state.iterations() * 3);
}

void BM_FindPerKey_Peer_SortFilterProxyModel(benchmark::State& state) {
    ShownGrid shown(testFileRecords());
    QSortFilterProxyModel filter;
    filter.setSourceModel(&shown.records);
    filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
    filter.setFilterKeyColumn(-1);  // any column
    QTableView grid;
    grid.setModel(&filter);
    grid.resize(353, 176);
    grid.show();
    for (auto _ : state) {
        for (const char* text : {"f", "fo", "fox"}) {
            filter.setFilterFixedString(QString::fromLatin1(text));
            grid.repaint();
        }
    }
    state.SetItemsProcessed(state.iterations() * 3);
}

// The first text found after a set was opened: the copy of its codes and names and their
// making ready, then the search.
void BM_FindFirstKey_Ours_Finder(benchmark::State& state) {
    ShownGrid shown(testFileRecords());
    QEventLoop loop;
    for (auto _ : state) {
        RecordFinder finder(shown.records, [&](const std::optional<std::vector<int>>& rows) {
            shown.filter.showRows(rows);
            loop.quit();
        });
        finder.find(QStringLiteral("fox"));
        loop.exec();
    }
}

// 3,953 records of a 72 x 72 palette picture each.
std::vector<Record> pictureRecords() {
    const QByteArray picture = bench::palettePicture72();
    std::vector<Record> made;
    for (int number = 1; number <= 3953; ++number) {
        made.push_back({Value::ofInteger(number), Value::ofBytes("U+1F600"),
                        Value::ofBytes("grinning face"), Value::ofBytes(picture)});
    }
    return made;
}

// A set opened into the shown grid, until the thumbnails of the rows in view are drawn.
void BM_FirstScreenOfThumbnails_Ours(benchmark::State& state) {
    const std::vector<Record> records = pictureRecords();
    ShownGrid shown({});
    int rowsInView = 0;
    for (auto _ : state) {
        shown.set.openFrom(DataPacket{emojiFields(), records});
        shown.grid.repaint();
        shown.grid.thumbnails().settle(10'000);
        shown.grid.repaint();
        rowsInView = shown.grid.rowAt(shown.grid.viewport()->height() - 1) + 1;
    }
    state.counters["rows_in_view"] = rowsInView;
}

// The same set opened into a grid of the same size without thumbnails, its picture column
// fitted to its texts as the viewer grid's is, and drawn.
void BM_FirstScreenOfThumbnails_Peer_GridWithout(benchmark::State& state) {
    const std::vector<Record> records = pictureRecords();
    RecordSet set = makeViewerSet();
    RecordTableModel model(set);
    QTableView grid;
    grid.setModel(&model);
    grid.verticalHeader()->setDefaultSectionSize(27);
    grid.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid.horizontalHeader()->setSectionResizeMode(imageField, QHeaderView::ResizeToContents);
    grid.resize(353, 176);
    grid.show();
    for (auto _ : state) {
        set.openFrom(DataPacket{emojiFields(), records});
        grid.repaint();
    }
}

}  // namespace

BENCHMARK(BM_ShowLongName_Ours_BoundEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowLongName_Peer_LineEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowLongName_Peer_PlainTextEditNoWrap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeInLongName_Ours_BoundEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeInLongName_Peer_LineEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeInLongName_Peer_PlainTextEditNoWrap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Ours_WithGridModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Peer_EngineAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowRecordPicture_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowRecordPicture_Peer_DecodeAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPerKey_Ours_Finder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindPerKey_Peer_SortFilterProxyModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFirstKey_Ours_Finder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstScreenOfThumbnails_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstScreenOfThumbnails_Peer_GridWithout)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::runInApplication(argc, argv);
}
