// zephrane-batch import with a colour emoji font, one whole process a run, beside a Python peer
// that does the same in the same run: the Unicode emoji test file of Debian's unicode-data with
// Debian's Noto Color Emoji font (PNG bitmaps; the peer shapes with hb-shape and takes the PNGs
// with fontTools), and with a COLR version 0 font of one four-layer glyph per sequence made by
// bench/peers/make_colr_font.py (the peer draws with FreeType's Python binding). Each run's peak
// memory is a counter beside the font's size. COLR version 1: Noto Color Emoji as browsers load
// it, 11 WOFF2 files split by code point (the npm package @infolektuell/noto-color-emoji, which
// bench/peers/package.json installs), all given to zephrane-batch as one vendor's font, beside
// Skia (bench/peers/skia_colr_pictures.mjs) drawing every sequence with the same files saved as
// TrueType; and the import's parts one glyph at a time on one core: shaping, drawing, encoding
// and writing.

#include "bench_data.h"
#include "fonts/colr_paint.h"
#include "fonts/font_face.h"
#include "fonts/sequence_shaper.h"
#include "lists/picture_writer.h"
#include "pictures/png_encoder.h"

#include <fcntl.h>
#include <unistd.h>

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

const QString webFonts = QStringLiteral(
    ZEPHRANE_SOURCE_DIR "/bench/peers/node_modules/@infolektuell/noto-color-emoji/files");
constexpr int webFontFiles = 11;

QString webFont(int file) {
    return webFonts + QStringLiteral("/%1.woff2").arg(file);
}

struct Fonts {
    bench::Folder folder;
    QString layered;
    std::vector<QString> painted;  // COLR version 1 as TrueType, when the web font is installed
    double webFontMegabytes = 0;
    int runs = 0;

    Fonts() {
        layered = folder.path(QStringLiteral("layers.ttf"));
        const QByteArray make = "'" ZEPHRANE_PYTHON "' '" ZEPHRANE_SOURCE_DIR
                                "/bench/peers/make_colr_font.py' '" +
                                bytes(testFile) + "' '" + bytes(layered) + "'";
        if (std::system(make.constData()) != 0) qFatal("the COLR font was not made");
        if (!QFileInfo::exists(webFont(0))) return;
        for (int file = 0; file < webFontFiles; ++file) {
            painted.push_back(folder.path(QStringLiteral("painted-%1.ttf").arg(file)));
            const QByteArray save = "'" ZEPHRANE_PYTHON "' '" ZEPHRANE_SOURCE_DIR
                                    "/bench/peers/web_font_to_ttf.py' '" +
                                    bytes(webFont(file)) + "' '" + bytes(painted.back()) + "'";
            if (std::system(save.constData()) != 0)
                qFatal("the web font was not saved as TrueType");
            webFontMegabytes += double(QFileInfo(webFont(file)).size()) / (1024.0 * 1024.0);
        }
    }
    QByteArray newFolder() { return bytes(folder.path(QStringLiteral("run%1").arg(++runs))); }
};

Fonts& fonts() {
    static Fonts made;
    return made;
}

// Times a command that makes a new folder each run; the folders are removed between runs.
void timeFolderMaker(benchmark::State& state, double fontMegabytes,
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
    state.counters["font_MB"] = fontMegabytes;
}

double megabytesOf(const QString& file) {
    return double(QFileInfo(file).size()) / (1024.0 * 1024.0);
}

std::vector<QByteArray> ourImport(const QStringList& vendorFonts, const QByteArray& out) {
    std::vector<QByteArray> command{ZEPHRANE_BATCH, "import", bytes(testFile)};
    for (const QString& font : vendorFonts) {
        command.push_back("--font");
        command.push_back(bytes(font));
    }
    command.insert(command.end(), {"--out", out, "--quiet"});
    return command;
}

std::vector<QByteArray> peer(const QString& font, const QByteArray& out) {
    return {ZEPHRANE_PYTHON, ZEPHRANE_SOURCE_DIR "/bench/peers/font_pictures.py", bytes(font),
            bytes(testFile), out};
}

void BM_Fonts_ImportBitmapFont(benchmark::State& state) {
    timeFolderMaker(state, megabytesOf(bitmapFont), [](const QByteArray& out) {
        return ourImport({QStringLiteral("Goog=") + bitmapFont}, out);
    });
}

void BM_Fonts_Peer_PythonBitmapFont(benchmark::State& state) {
    timeFolderMaker(state, megabytesOf(bitmapFont),
                    [](const QByteArray& out) { return peer(bitmapFont, out); });
}

void BM_Fonts_ImportColrFont(benchmark::State& state) {
    timeFolderMaker(state, megabytesOf(fonts().layered), [](const QByteArray& out) {
        return ourImport({QStringLiteral("Twtr=") + fonts().layered}, out);
    });
}

void BM_Fonts_Peer_PythonColrFont(benchmark::State& state) {
    timeFolderMaker(state, megabytesOf(fonts().layered),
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

// The COLR version 1 files opened at 72 pixels to the em, with the glyphs that the sequences
// shape to, each in the first file that has a paint graph for it, as the import finds them.
struct PaintedFont {
    struct File {
        std::unique_ptr<fonts::FontFace> face;
        std::unique_ptr<fonts::ColrTable> table;
        std::unique_ptr<fonts::SequenceShaper> shaper;
    };
    std::vector<File> files;
    std::vector<std::u32string> sequences;
    struct Glyph {
        size_t file = 0;
        unsigned glyph = 0;
    };
    std::vector<Glyph> glyphs;

    PaintedFont() {
        for (const QString& path : fonts().painted) {
            File file;
            file.face = std::make_unique<fonts::FontFace>(path, 0);
            fonts::prepareLayeredDrawing(file.face->drawing(), 72);
            file.table = std::make_unique<fonts::ColrTable>(file.face->drawing());
            file.shaper = std::make_unique<fonts::SequenceShaper>(file.face->font());
            files.push_back(std::move(file));
        }
        for (const std::u32string& sequence : testSequences()) {
            if (const std::optional<Glyph> glyph = shape(sequence)) {
                sequences.push_back(sequence);
                glyphs.push_back(*glyph);
            }
        }
    }
    std::optional<Glyph> shape(const std::u32string& sequence) {
        for (size_t file = 0; file < files.size(); ++file) {
            const fonts::ShapedSequence shaped = files[file].shaper->shape(sequence);
            if (shaped.kind == fonts::ShapedSequence::Kind::OneGlyph &&
                files[file].table->rootPaint(shaped.glyph))
                return Glyph{file, shaped.glyph};
        }
        return std::nullopt;
    }
    std::optional<RgbaPicture> draw(const Glyph& glyph) const {
        return fonts::drawColrPaint(files[glyph.file].face->drawing(), *files[glyph.file].table,
                                    glyph.glyph);
    }
};

PaintedFont* paintedFont(benchmark::State& state) {
    if (fonts().painted.empty()) {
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
    for (auto _ : state) {
        for (const std::u32string& sequence : font->sequences)
            benchmark::DoNotOptimize(font->shape(sequence));
    }
    perGlyph(state, font->sequences.size());
}

void BM_Fonts_ColrV1_Draw(benchmark::State& state) {
    PaintedFont* font = paintedFont(state);
    if (!font) return;
    for (auto _ : state) {
        for (const PaintedFont::Glyph& glyph : font->glyphs)
            benchmark::DoNotOptimize(font->draw(glyph));
    }
    perGlyph(state, font->glyphs.size());
}

void BM_Fonts_ColrV1_Encode(benchmark::State& state) {
    PaintedFont* font = paintedFont(state);
    if (!font) return;
    std::vector<RgbaPicture> pictures;
    for (const PaintedFont::Glyph& glyph : font->glyphs)
        pictures.push_back(*font->draw(glyph));
    for (auto _ : state) {
        for (const RgbaPicture& picture : pictures)
            benchmark::DoNotOptimize(encodeRgbaPng(picture.width, picture.height, picture.pixels));
    }
    perGlyph(state, pictures.size());
}

// Each picture checked as the import checks it (decoded) and written as a new file, by the
// import's writer on the pool's threads.
void BM_Fonts_ColrV1_Write(benchmark::State& state) {
    PaintedFont* font = paintedFont(state);
    if (!font) return;
    std::vector<QByteArray> pngs;
    for (const PaintedFont::Glyph& glyph : font->glyphs) {
        const RgbaPicture picture = *font->draw(glyph);
        pngs.push_back(encodeRgbaPng(picture.width, picture.height, picture.pixels));
    }
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray out = fonts().newFolder();
        QDir().mkpath(QString::fromLocal8Bit(out));
        const int folder = ::open(out.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        state.ResumeTiming();
        {
            lists::PictureWriter writer(folder, QString::fromLocal8Bit(out),
                                        {QStringLiteral("bench")}, QStringLiteral("pictures"));
            for (size_t at = 0; at < pngs.size(); ++at) {
                writer.add({1,
                            QStringLiteral("%1.png").arg(at),
                            pngs[at],
                            false,
                            0,
                            true,
                            {0, qint64(at), {}, {}},
                            QString()});
            }
            benchmark::DoNotOptimize(writer.finish());
        }
        state.PauseTiming();
        ::close(folder);
        QDir(QString::fromLocal8Bit(out)).removeRecursively();
        state.ResumeTiming();
    }
    perGlyph(state, pngs.size());
}

// Whole processes: zephrane-batch's import of the test file with the 11 WOFF2 files as one
// vendor's font, drawing on every core, beside Skia's drawing of the same sequences with the same
// files as TrueType (a browser's fallback: the first file that has a character draws it),
// cropped and written as PNG.
void BM_Fonts_ImportColrV1WebFont(benchmark::State& state) {
    if (!paintedFont(state)) return;
    QStringList files;
    for (int file = 0; file < webFontFiles; ++file)
        files.append(QStringLiteral("Goog=") + webFont(file));
    timeFolderMaker(state, fonts().webFontMegabytes,
                    [&](const QByteArray& out) { return ourImport(files, out); });
    perGlyph(state, paintedFont(state)->glyphs.size());
}

void BM_Fonts_Peer_SkiaColrV1WebFont(benchmark::State& state) {
    PaintedFont* font = paintedFont(state);
    if (!font) return;
    timeFolderMaker(state, fonts().webFontMegabytes, [&](const QByteArray& out) {
        std::vector<QByteArray> command{"node",
                                        ZEPHRANE_SOURCE_DIR "/bench/peers/skia_colr_pictures.mjs",
                                        bytes(testFile), out};
        for (const QString& file : fonts().painted)
            command.push_back(bytes(file));
        return command;
    });
    perGlyph(state, font->glyphs.size());
}

}  // namespace

BENCHMARK(BM_Fonts_ColrV1_Shape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fonts_ColrV1_Draw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fonts_ColrV1_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fonts_ColrV1_Write)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fonts_ImportColrV1WebFont)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fonts_Peer_SkiaColrV1WebFont)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fonts_ImportBitmapFont)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fonts_Peer_PythonBitmapFont)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fonts_ImportColrFont)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fonts_Peer_PythonColrFont)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_MAIN();
