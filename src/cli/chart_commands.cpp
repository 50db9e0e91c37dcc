#include "chart/chart_layout.h"
#include "chart/chart_rows.h"
#include "chart/generation.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/emoji_fields.h"
#include "core/error.h"
#include "core/file_reader.h"
#include "packet/packet_file.h"
#include "pictures/picture_folder.h"

#include <optional>
#include <utility>
#include "chart/table_split.h"

namespace zephrane::batch {
namespace {

// A chart read once and walked as the window would split it, with its picture folder.
struct Chart {
    ChartFileRows rows;
    PictureFolder folder;
};

Chart readChart(const ChartSource& source, const Output& output) {
    // Vendors with a folder of their own in the picture folder are marked up by code.
    const CodeFolders folders = source.markup ? CodeFolders::in(source.pictures) : CodeFolders();
    Chart chart{
        ChartFileRows(readWholeFile(source.chart),
                      source.markup ? std::optional<Markup>(Markup(folders)) : std::nullopt),
        PictureFolder(source.pictures.endsWith(u'/') ? source.pictures : source.pictures + u'/')};
    // A chart of two lines or fewer has none: its first line is its captions, its last never a
    // row. Nothing made of it could be what was meant.
    if (chart.rows.rowBound() <= 1) {
        throw Error(QStringLiteral("The chart \"%1\" has no rows: its first line is the captions "
                                   "and its last line is never a row")
                        .arg(quoted(fullPath(source.chart))));
    }
    if (chart.rows.markupDone()) {
        for (const QString& line : markupSummary(*chart.rows.markupDone(), folders))
            printLine(output.warnings, line);
    }
    for (int row : chart.rows.cutRows()) {
        printLine(output.warnings,
                  QStringLiteral("zephrane-batch: warning: Row %1: the line is longer than %2 "
                                 "characters; the cells after them are left out")
                      .arg(row)
                      .arg(maxSplitLineLength));
    }
    return chart;
}

const QString problemHeader = QStringLiteral("Row\tVendor\tPicture\tProblem");

QString problemLine(int row, QStringView vendor, const QString& picture, const QString& problem) {
    return QStringLiteral("%1\t%2\t%3\t%4")
        .arg(row)
        .arg(vendor, dumpedText(picture, false), dumpedText(problem, false));
}

QString problemLine(const PictureProblem& problem) {
    return problemLine(problem.row, chart::vendorName(problem.vendor), problem.picture,
                       problem.problem);
}

QString longValueProblem(int field) {
    const FieldDef def = emojiFields()[size_t(field)];
    return QStringLiteral("%1 longer than %2 bytes").arg(def.name).arg(def.width);
}

}  // namespace

QString outputFileFor(const QString& out, int vendor) {
    return QString(out).replace(QStringLiteral("{vendor}"), chart::vendorName(vendor).toString());
}

void generate(const GenerateOptions& options, const Output& output) {
    const Chart chart = readChart(options.source, output);
    bool headed = false;
    ChartListener listener;
    listener.problem = [&](const PictureProblem& problem) {
        if (!std::exchange(headed, true)) printLine(output.warnings, problemHeader);
        printLine(output.warnings, problemLine(problem));
    };
    listener.longValue = [&](int row, int field) {
        if (options.telling == Telling::Quiet) return;
        printLine(output.warnings,
                  QStringLiteral("zephrane-batch: warning: ") + cutValueLine(row, field));
    };
    std::optional<std::vector<VendorRecords>> generated =
        generateRecords(chart.rows, chart.folder, options.vendors, listener);
    if (!generated) {
        throw Error(
            QStringLiteral("Nothing was written: the pictures listed above cannot be "
                           "embedded"));
    }
    // Every file is written whole before any replaces its name, so that a run that fails on one
    // leaves them all as they were.
    std::vector<PendingPacketFile> files;
    const std::vector<FieldDef> fields = emojiFields();
    for (const VendorRecords& vendor : *generated) {
        files.emplace_back(outputFileFor(options.out, vendor.tally.vendor), fields, vendor.records);
    }
    for (PendingPacketFile& file : files)
        file.commit();
    if (options.telling == Telling::Quiet) return;
    for (const VendorRecords& vendor : *generated) {
        printLine(output.warnings,
                  generationSummary(vendor.tally, options.telling == Telling::Verbose
                                                      ? RowList::Whole
                                                      : RowList::Shortened));
    }
}

qsizetype check(const CheckOptions& options, const Output& output) {
    const Chart chart = readChart(options.source, output);
    printLine(output.out, problemHeader);
    qsizetype problems = 0;
    ChartListener listener;
    listener.problem = [&](const PictureProblem& problem) {
        printLine(output.out, problemLine(problem));
        ++problems;
    };
    listener.longValue = [&](int row, int field) {
        printLine(output.out, problemLine(row, u"", QString(), longValueProblem(field)));
        ++problems;
    };
    for (const VendorTally& tally : checkChart(chart.rows, chart.folder, options.vendors, listener))
        printLine(output.warnings, checkSummary(tally));
    std::fflush(output.out);
    return problems;
}

}  // namespace zephrane::batch
