/*
 * Carries out batch commands: a chart and its picture folder become a packet file or a list of
 * problems, and a packet file is listed, saved anew or unpacked into pictures. The two chart
 * commands start from one loader, which hands over the split grid, the bound of its rows and the
 * folder. Checking gathers the distinct picture names first, judges them on several threads and
 * then walks the cells again to report per row. Failures that end a command leave as exceptions,
 * and nothing is kept between calls.
 */
#include "cli/commands.h"

#include "chart/chart_layout.h"
#include "chart/generation.h"
#include "chart/markup.h"
#include "chart/source_grid.h"
#include "chart/table_split.h"
#include "chart/vendor.h"
#include "core/emoji_fields.h"
#include "core/error.h"
#include "core/file_reader.h"
#include "core/record_set.h"
#include "core/write_target.h"
#include "packet/packet_file.h"
#include "pictures/picture_folder.h"
#include "pictures/picture_formats.h"
#include "pictures/png_check.h"

#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <openssl/evp.h>

#include <atomic>
#include <memory>
#include <thread>

namespace zephrane::batch {
namespace {

void reportProgress(const Output& output, const char* what, qsizetype done, qsizetype total) {
    if (!output.progress) return;
    std::fprintf(output.progress, "\r%s %lld of %lld", what, static_cast<long long>(done),
                 static_cast<long long>(total));
    if (done == total) std::fputc('\n', output.progress);
    std::fflush(output.progress);
}

void printLine(std::FILE* stream, const QString& line) {
    std::fprintf(stream, "%s\n", line.toUtf8().constData());
}

// A chart read into the source grid as the window reads it, with its picture folder.
struct LoadedChart {
    std::unique_ptr<SourceGrid> grid;
    // One past the last chart row: the loops below run from row 1 while row < rowBound, so a bound
    // of 5 covers rows 1 to 4 and a bound of 1 covers none.
    int rowBound = 0;
    PictureFolder folder;
};

LoadedChart loadChart(const ChartSource& source) {
    auto grid = std::make_unique<SourceGrid>(chart::columnCount, chart::startRowCount,
                                             chart::fixedRows, chart::fixedColumns);
    const int rowBound = splitChartFile(source.chart, *grid);
    if (source.markup) markupEmptyCells(*grid, rowBound);
    const QString prefix =
        source.pictures.endsWith(u'/') ? source.pictures : source.pictures + u'/';
    return {std::move(grid), rowBound, PictureFolder(prefix)};
}

// What is wrong with the picture a cell names, or an empty text when nothing is.
QString pictureProblem(const PictureFolder& folder, const QString& name) {
    QByteArray bytes;
    // Two try blocks keep a file that cannot be read apart from one that reads but does not
    // decode. Another std::exception thrown while reading leaves this function and becomes the
    // verdict in pictureProblems.
    try {
        if (!namesPictureFile(folder.pathOf(name))) return QStringLiteral("no picture named");
        bytes = folder.read(name);
    } catch (const OutsideFolderError&) {
        return QStringLiteral("leads outside the picture folder");
    } catch (const FileError& failure) {
        return failure.isMissing() ? QStringLiteral("missing file")
                                   : QStringLiteral("not readable: ") + failure.reason();
    }
    try {
        // Most pictures are PNG: a quick proof that they decode spares the decoding itself.
        const PictureDecoder& decode = decoderFor(name);
        // The decoder is run for its exceptions alone and its result is dropped. A false from the
        // quick check is no verdict: such a PNG goes through the full decoder, as a picture of
        // another format does.
        if (!(isPngName(name) && pngSurelyDecodes(bytes))) decode(bytes);
    } catch (const std::exception& failure) {
        return QStringLiteral("not a picture: ") + messageOf(failure);
    }
    return QString();
}

// The problems of many pictures, found side by side on every core.
std::vector<QString> pictureProblems(const PictureFolder& folder,
                                     const std::vector<QString>& names) {
    // One slot per name, made before the threads start: each thread writes to slots of its own, so
    // no lock is needed and verdicts[i] belongs to names[i] in whatever order the threads finish.
    std::vector<QString> verdicts(names.size());
    std::atomic<size_t> next = 0;
    auto work = [&] {
        // next++ deals out each index once. With 3 names and 2 threads, 0, 1 and 2 are dealt in
        // some order, then 3 and 4 end the two loops.
        for (size_t index; (index = next++) < names.size();) {
            // An exception that left a thread's function would end the whole program, so it is
            // turned into that name's verdict.
            try {
                verdicts[index] = pictureProblem(folder, names[index]);
            } catch (const std::exception& failure) {
                verdicts[index] = messageOf(failure);
            }
        }
    };
    std::vector<std::jthread> helpers;
    // Counting from 1 leaves a share for the calling thread. hardware_concurrency may return 0
    // when the number is not known; then no helper starts and the caller does all the work.
    for (unsigned helper = 1; helper < std::thread::hardware_concurrency(); ++helper)
        helpers.emplace_back(work);
    work();
    return verdicts;
}

// Escaping keeps a tab or line break in a picture name from adding a column or a row. One arg call
// fills in the three texts, so a name such as a%4.png is not taken for a place to fill.
QString problemLine(int row, QStringView vendor, const QString& picture, const QString& problem) {
    return QStringLiteral("%1\t%2\t%3\t%4")
        .arg(row)
        .arg(vendor, dumpedText(picture, false), dumpedText(problem, false));
}

// OpenSSL's SHA-256 uses the processor's SHA instructions where there are some: a dump of a
// large file is then as fast as the hash can be.
QString sha256Hex(const QByteArray& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_sha256(),
                   nullptr) != 1)
        throw Error(QStringLiteral("SHA-256 could not be computed"));
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

// Writes a file whose name the program made: never through a link that is already there.
void writeFile(const QString& path, const QByteArray& bytes) {
    checkWriteTarget(path, LinkPolicy::Refuse);
    // QSaveFile writes to a temporary file that commit renames into place, so a failed open, a
    // short write or a failed commit leaves no half-written picture under the name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size() || !file.commit())
        throw Error(cannotCreateFileMessage(path, file.errorString()));
}

}  // namespace

QString dumpedText(const QString& text, bool isNull) {
    // Null stays apart from a text of the same two characters, as that text's backslash is doubled
    // and prints as \\N.
    if (isNull) return QStringLiteral("\\N");
    QString escaped;
    escaped.reserve(text.size());
    for (QChar character : text) {
        switch (character.unicode()) {
            case u'\\':
                escaped += QStringLiteral("\\\\");
                break;
            case u'\t':
                escaped += QStringLiteral("\\t");
                break;
            case u'\n':
                escaped += QStringLiteral("\\n");
                break;
            case u'\r':
                escaped += QStringLiteral("\\r");
                break;
            default:
                escaped += character;
        }
    }
    return escaped;
}

void generate(const GenerateOptions& options, const Output& output) {
    const LoadedChart chart = loadChart(options.source);
    RecordSet exportSet = makeExportSet();
    GenerationSettings settings;
    settings.rowBound = chart.rowBound;
    settings.vendorColumn = vendorColumn(options.vendorIndex);
    settings.note = [&](const GenerationNote& note) {
        if (note.kind == GenerationNote::Kind::ValueCut)
            printLine(output.warnings, QStringLiteral("zephrane-batch: warning: ") + note.text);
        else if (note.kind == GenerationNote::Kind::Stopped || output.progress)
            printLine(output.warnings, note.text);
    };
    settings.progress = [&](int row, int bound) {
        // Reports every 64th row and the last: with a bound of 131, rows 64, 128 and 130 report,
        // and 130 equals the total, which makes reportProgress end its line.
        if (row % 64 == 0 || row == bound - 1) reportProgress(output, "row", row, bound - 1);
    };
    generateExportSet(exportSet, *chart.grid, chart.folder, settings);
    saveToFile(exportSet, options.out);
}

qsizetype check(const CheckOptions& options, const Output& output) {
    const LoadedChart chart = loadChart(options.source);
    const SourceGrid& grid = *chart.grid;
    printLine(output.out, QStringLiteral("Row\tVendor\tPicture\tProblem"));
    qsizetype problems = 0;

    const std::vector<FieldDef> fields = emojiFields();
    for (int row = 1; row < chart.rowBound; ++row) {
        for (const auto& [field, column] :
             {std::pair{codeField, chart::codeColumn}, std::pair{nameField, chart::nameColumn}}) {
            const FieldDef& def = fields[size_t(field)];
            bool whole = true;
            valueOfText(def, grid.cellView(column, row), &whole);
            if (whole) continue;
            printLine(output.out,
                      problemLine(
                          row, u"", QString(),
                          QStringLiteral("%1 longer than %2 bytes").arg(def.name).arg(def.width)));
            ++problems;
        }
    }

    // Each file is read and checked once, however many cells name it, on every core.
    auto checked = [&](int vendor) {
        return !options.vendorIndex || *options.vendorIndex == vendor;
    };
    // Gives each name its place in names, and so in verdicts. Cells a.png, b.png, a.png make two
    // names, and the third cell reads verdict 0 again.
    QHash<QString, qsizetype> nameIndex;
    std::vector<QString> names;
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
        if (!checked(vendor)) continue;
        for (int row = 1; row < chart.rowBound; ++row) {
            const QString name = grid.cell(vendorColumn(vendor), row);
            if (chart::isNoPictureMarker(name) || nameIndex.contains(name)) continue;
            nameIndex.insert(name, qsizetype(names.size()));
            names.push_back(name);
        }
    }
    const std::vector<QString> verdicts = pictureProblems(chart.folder, names);

    for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
        if (!checked(vendor)) continue;
        const QStringView vendorName = chart::vendorName(vendor);
        qsizetype with = 0, without = 0, vendorProblems = 0;
        for (int row = 1; row < chart.rowBound; ++row) {
            const QString name = grid.cell(vendorColumn(vendor), row);
            if (chart::isNoPictureMarker(name)) {
                ++without;
                continue;
            }
            ++with;
            // value returns 0 for a name it does not hold, so this loop must skip the same cells
            // and vendors as the one that filled nameIndex, or a cell would get the first
            // picture's verdict.
            const QString& verdict = verdicts[size_t(nameIndex.value(name))];
            if (verdict.isEmpty()) continue;
            // A bad file named by three cells is read once, but listed and counted three times,
            // once per cell.
            printLine(output.out, problemLine(row, vendorName, name, verdict));
            ++vendorProblems;
        }
        problems += vendorProblems;
        printLine(output.warnings, QStringLiteral("%1: %2 rows with a picture, %3 without, %4 %5")
                                       .arg(vendorName)
                                       .arg(with)
                                       .arg(without)
                                       .arg(vendorProblems)
                                       .arg(vendorProblems == 1 ? "problem" : "problems"));
    }
    std::fflush(output.out);
    return problems;
}

void dump(const QString& file, const Output& output) {
    // The records go by one at a time; only the lines are kept, so that a damaged file prints
    // nothing.
    const RecordSet emojis = makeViewerSet();
    QByteArray lines = "No\tCode\tName\tImageBytes\tImageSHA256\n";
    forEachRecord(emojis, file, [&lines](const Record& record) {
        const Value& no = record[noField];
        const Value& image = record[imageField];
        // A null picture shows \N for both size and hash; an empty one shows 0 and the hash of no
        // bytes.
        const QString line =
            QStringList{
                no.isNull() ? QStringLiteral("\\N") : QString::number(no.integer()),
                dumpedText(QString::fromUtf8(record[codeField].bytes()),
                           record[codeField].isNull()),
                dumpedText(QString::fromUtf8(record[nameField].bytes()),
                           record[nameField].isNull()),
                image.isNull() ? QStringLiteral("\\N") : QString::number(image.bytes().size()),
                image.isNull() ? QStringLiteral("\\N") : sha256Hex(image.bytes())}
                .join(u'\t');
        lines += line.toUtf8() + '\n';
    });
    // Written by length, since a NUL character in a name passes dumpedText and would cut the text
    // short for fputs.
    std::fwrite(lines.constData(), 1, size_t(lines.size()), output.out);
}

void convert(const QString& in, const QString& out) {
    RecordSet packet(QStringLiteral("Loaded file"), {});
    // The input is loaded whole before saveToFile touches the output, so a file that fails to load
    // leaves the output as it was.
    loadFromFile(packet, in);
    saveToFile(packet, out);
}

void extract(const QString& file, const QString& folder, const Output& output) {
    RecordSet emojis = makeViewerSet();
    // Loaded before the folder is made, so a file that cannot be loaded leaves no new folder
    // behind.
    loadFromFile(emojis, file);
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot create folder \"%1\"").arg(folder));
    const QDir target(folder);
    QSet<QString> used;
    const std::vector<Record>& records = emojis.storedRecords();
    for (size_t position = 0; position < records.size(); ++position) {
        const Record& record = records[position];
        if (record[imageField].isNull()) continue;
        // Names are made of the record's number only, so nothing lands outside the folder.
        const QString base = record[noField].isNull() ? QStringLiteral("null_%1").arg(position + 1)
                                                      : QString::number(record[noField].integer());
        QString name = base + QStringLiteral(".png");
        // Three records numbered 7 become 7.png, 7_2.png and 7_3.png. used knows only the names of
        // this run.
        for (int repeat = 2; used.contains(name); ++repeat)
            name = QStringLiteral("%1_%2.png").arg(base).arg(repeat);
        used.insert(name);
        writeFile(target.filePath(name), record[imageField].bytes());
        reportProgress(output, "record", qsizetype(position) + 1, qsizetype(records.size()));
    }
}

}  // namespace zephrane::batch
