// zephrane-batch import with a colour emoji font, one whole process a run, beside a Python peer
// that does the same in the same run: the Unicode emoji test file of Debian's unicode-data with
// Debian's Noto Color Emoji font (PNG bitmaps; the peer shapes with hb-shape and takes the PNGs
// with fontTools), and with a COLR version 0 font of one four-layer glyph per sequence made by
// bench/peers/make_colr_font.py (the peer draws with FreeType's Python binding). Each run's peak
// memory is a counter beside the font's size. COLR version 1: the largest file of Noto Color
// Emoji as browsers load it (the npm package @infolektuell/noto-color-emoji, which
// bench/peers/package.json installs, saved as TrueType), drawn by zephrane-batch beside Skia
// (bench/peers/skia_colr_pictures.mjs), and the import's parts one glyph at a time: shaping,
// drawing and encoding.

#include "bench_data.h"
#include "fonts/colr_paint.h"
#include "fonts/font_face.h"
#include "fonts/sequence_shaper.h"
#include "pictures/png_encoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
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

const QString webFont = QStringLiteral(
    ZEPHRANE_SOURCE_DIR "/bench/peers/node_modules/@infolektuell/noto-color-emoji/files/8.woff2");

struct Fonts {
    bench::Folder folder;
    QString layered;
    QString painted;  // COLR version 1, when the web font is installed
    int runs = 0;

    Fonts() {
        layered = folder.path(QStringLiteral("layers.ttf"));
        const QByteArray make = "'" ZEPHRANE_PYTHON "' '" ZEPHRANE_SOURCE_DIR
                                "/bench/peers/make_colr_font.py' '" +
                                bytes(testFile) + "' '" + bytes(layered) + "'";
        if (std::system(make.constData()) != 0) qFatal("the COLR font was not made");
        if (!QFileInfo::exists(webFont)) return;
        painted = folder.path(QStringLiteral("painted.ttf"));
        const QByteArray save = "'" ZEPHRANE_PYTHON "' '" ZEPHRANE_SOURCE_DIR
                                "/bench/peers/web_font_to_ttf.py' '" +
                                bytes(webFont) + "' '" + bytes(painted) + "'";
        if (std::system(save.constData()) != 0) qFatal("the web font was not saved as TrueType");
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

// The fully-qualified sequences of the test file.
std::vector<std::u32string> testSequences() {
    QFile file(testFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    std::vector<std::u32string> sequences;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(';');
        if (fields.size() < 2 || !fields[1].trimmed().startsWith("fully-qualified")) continue;
        std::u32string sequence;
        for (const QByteArray& code : fields[0].simplified().split(' '))
            sequence += char32_t(code.toUInt(nullptr, 16));
        sequences.push_back(sequence);
    }
    return sequences;
}

// The COLR version 1 font opened at 72 pixels to the em, with the glyphs that its sequences
// shape to (those of the glyphs it draws).
struct PaintedFont {
    std::unique_ptr<fonts::FontFace> face;
    std::unique_ptr<fonts::ColrTable> table;
    std::vector<std::u32string> sequences;
    std::vector<unsigned> glyphs;

    PaintedFont() {
        face = std::make_unique<fonts::FontFace>(fonts().painted, 0);
        fonts::prepareLayeredDrawing(face->drawing(), 72);
        table = std::make_unique<fonts::ColrTable>(face->drawing());
        fonts::SequenceShaper shaper(face->font());
        for (const std::u32string& sequence : testSequences()) {
            const fonts::ShapedSequence shaped = shaper.shape(sequence);
            if (shaped.kind != fonts::ShapedSequence::Kind::OneGlyph ||
                !table->rootPaint(shaped.glyph))
                continue;
            sequences.push_back(sequence);
            glyphs.push_back(shaped.glyph);
        }
    }
};

PaintedFont* paintedFont(benchmark::State& state) {
    if (fonts().painted.isEmpty()) {
        state.SkipWithError("npm ci in bench/peers installs the COLR version 1 web font");
        return nullptr;
    }
    static PaintedFont opened;
    return &opened;
}

void perGlyph(benchmark::State& state, size_t glyphs) {
    state.SetItemsProcessed(qint64(state.iterations() * glyphs));
    state.counters["glyphs"] = double(glyphs);
}

void BM_Fonts_ColrV1_Shape(benchmark::State& state) {
    PaintedFont* font = paintedFont(state);
    if (!font) return;
    fonts::SequenceShaper shaper(font->face->font());
    for (auto _ : state) {
        for (const std::u32string& sequence : font->sequences)
            benchmark::DoNotOptimize(shaper.shape(sequence));
    }
    perGlyph(state, font->sequences.size());
}

void BM_Fonts_ColrV1_Draw(benchmark::State& state) {
    PaintedFont* font = paintedFont(state);
    if (!font) return;
    for (auto _ : state) {
        for (unsigned glyph : font->glyphs)
            benchmark::DoNotOptimize(
                fonts::drawColrPaint(font->face->drawing(), *font->table, glyph));
    }
    perGlyph(state, font->glyphs.size());
}

void BM_Fonts_ColrV1_Encode(benchmark::State& state) {
    PaintedFont* font = paintedFont(state);
    if (!font) return;
    std::vector<RgbaPicture> pictures;
    for (unsigned glyph : font->glyphs)
        pictures.push_back(*fonts::drawColrPaint(font->face->drawing(), *font->table, glyph));
    for (auto _ : state) {
        for (const RgbaPicture& picture : pictures)
            benchmark::DoNotOptimize(encodeRgbaPng(picture.width, picture.height, picture.pixels));
    }
    perGlyph(state, pictures.size());
}

// Whole processes: zephrane-batch's import of the test file with the font, beside Skia's drawing
// of the same sequences with the same font, cropped and written as PNG.
void BM_Fonts_ImportColrV1Font(benchmark::State& state) {
    if (!paintedFont(state)) return;
    timeFolderMaker(state, fonts().painted, [](const QByteArray& out) {
        return ourImport(QStringLiteral("Goog=") + fonts().painted, out);
    });
    perGlyph(state, paintedFont(state)->glyphs.size());
}

void BM_Fonts_Peer_SkiaColrV1Font(benchmark::State& state) {
    PaintedFont* font = paintedFont(state);
    if (!font) return;
    // The same sequences, named as the import names them.
    QByteArray names;
    for (const std::u32string& sequence : font->sequences) {
        QStringList points;
        for (char32_t point : sequence)
            points.append(QString::number(uint(point), 16));
        names += points.join(u'-').toUtf8() + ".png\t0\n";
    }
    const QString list = fonts().folder.write(QStringLiteral("sequences.txt"), names);
    timeFolderMaker(state, fonts().painted, [&](const QByteArray& out) {
        return std::vector<QByteArray>{"node",
                                       ZEPHRANE_SOURCE_DIR "/bench/peers/skia_colr_pictures.mjs",
                                       bytes(testFile),
                                       out,
                                       bytes(fonts().painted),
                                       "--only",
                                       bytes(list)};
    });
    perGlyph(state, font->glyphs.size());
}

}  // namespace

BENCHMARK(BM_Fonts_ColrV1_Shape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fonts_ColrV1_Draw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fonts_ColrV1_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fonts_ImportColrV1Font)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fonts_Peer_SkiaColrV1Font)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fonts_ImportBitmapFont)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fonts_Peer_PythonBitmapFont)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fonts_ImportColrFont)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fonts_Peer_PythonColrFont)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_MAIN();
