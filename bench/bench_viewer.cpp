// Loading 100,000 records into the viewer set with the viewer grid's model on it, beside the
// engine's load alone; showing a record's 72 x 72 palette picture beside decoding it alone; and
// showing and typing into a name of a megabyte through the window's bound line edit, beside a
// bare QLineEdit and a QPlainTextEdit without wrapping that hold the whole text.

#include "bench_application.h"
#include "bench_data.h"
#include "core/emoji_fields.h"
#include "gui/action_runner.h"
#include "gui/bound_edit.h"
#include "gui/record_table_model.h"
#include "packet/packet_file.h"
#include "pictures/png_decoder.h"
#include "pictures/record_picture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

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

int main(int argc, char** argv) {
    return bench::runInApplication(argc, argv);
}
