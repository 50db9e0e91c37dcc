#include "chart/chart_layout.h"
#include "chart/generation.h"
#include "chart/markup.h"
#include "chart/source_grid.h"
#include "chart/table_split.h"
#include "chart/vendor.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/emoji_fields.h"
#include "core/error.h"
#include "core/file_reader.h"
#include "packet/packet_file.h"
#include "pictures/picture_folder.h"
#include "pictures/picture_formats.h"

#include <QHash>

#include <atomic>
#include <memory>
#include <thread>

namespace zephrane::batch {
namespace {

// A chart read into the source grid as the window reads it, with its picture folder.
struct LoadedChart {
    std::unique_ptr<SourceGrid> grid;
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
        checkPicture(name, bytes);
    } catch (const std::exception& failure) {
        return QStringLiteral("not a picture: ") + messageOf(failure);
    }
    return QString();
}

// The problems of many pictures, found side by side on every core.
std::vector<QString> pictureProblems(const PictureFolder& folder,
                                     const std::vector<QString>& names) {
    std::vector<QString> verdicts(names.size());
    std::atomic<size_t> next = 0;
    auto work = [&] {
        for (size_t index; (index = next++) < names.size();) {
            try {
                verdicts[index] = pictureProblem(folder, names[index]);
            } catch (const std::exception& failure) {
                verdicts[index] = messageOf(failure);
            }
        }
    };
    std::vector<std::jthread> helpers;
    for (unsigned helper = 1; helper < std::thread::hardware_concurrency(); ++helper)
        helpers.emplace_back(work);
    work();
    return verdicts;
}

QString problemLine(int row, QStringView vendor, const QString& picture, const QString& problem) {
    return QStringLiteral("%1\t%2\t%3\t%4")
        .arg(row)
        .arg(vendor, dumpedText(picture, false), dumpedText(problem, false));
}

}  // namespace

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
            const QString& verdict = verdicts[size_t(nameIndex.value(name))];
            if (verdict.isEmpty()) continue;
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

}  // namespace zephrane::batch
