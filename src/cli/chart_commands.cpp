#include "chart/chart_layout.h"
#include "chart/chart_rows.h"
#include "chart/generation.h"
#include "chart/named_pictures.h"
#include "chart/table_split.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/emoji_fields.h"
#include "core/error.h"
#include "core/file_reader.h"
#include "packet/packet_file.h"
#include "pictures/picture_folder.h"

#include <QFile>

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <optional>
#include <utility>

namespace zephrane::batch {
namespace {

const QString warningPrefix = QStringLiteral("zephrane-batch: warning: ");

// A chart read once and walked as the window would split it, with its picture folder.
struct Chart {
    ChartFileRows rows;
    PictureFolder folder;
    // Why the picture folder cannot hold a picture ("does not exist"); empty when it can.
    QString folderProblem;
    // The vendors without a folder of their own where markup went by the vendors' folders: the
    // numbered names it gave their cells name no picture there.
    std::array<bool, chart::vendorCount> withoutFolder{};
};

// A folder that is not there makes every picture it should hold missing: one line says so, in
// place of a line a cell.
QString folderProblemOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT ? QStringLiteral("does not exist") : qt_error_string(errno);
    return S_ISDIR(status.st_mode) ? QString() : QStringLiteral("is not a folder");
}

Chart readChart(const ChartSource& source, const Output& output) {
    // Vendors with a folder of their own in the picture folder are marked up by code.
    const CodeFolders folders = source.markup ? CodeFolders::in(source.pictures) : CodeFolders();
    for (const QString& warning : folders.warnings())
        printLine(output.warnings, warningPrefix + warning);
    Chart chart{
        ChartFileRows(readWholeFile(source.chart),
                      source.markup ? std::optional<Markup>(Markup(folders)) : std::nullopt),
        PictureFolder(source.pictures.endsWith(u'/') ? source.pictures : source.pictures + u'/'),
        folderProblemOf(source.pictures),
        {}};
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor)
        chart.withoutFolder[size_t(vendor)] = !folders.isEmpty() && !folders.forVendor(vendor);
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
    if (const QString note = chart.rows.note(); !note.isEmpty())
        printLine(output.warnings, warningPrefix + note);
    for (int row : chart.rows.cutRows()) {
        printLine(output.warnings, warningPrefix + lineCutMessage(row));
    }
    return chart;
}

// Takes the problems of a walk: those that a missing picture folder explains are counted, the
// others told.
class ProblemFilter {
  public:
    explicit ProblemFilter(const Chart& chart)
        : folderProblem_(chart.folderProblem), withoutFolder_(chart.withoutFolder) {}

    // Whether a problem is to be told.
    bool tells(const PictureProblem& problem) {
        if (problem.problem != missingFileProblem) return true;
        if (!folderProblem_.isEmpty()) {
            ++explained_;
            return false;
        }
        if (!withoutFolder_[size_t(problem.vendor)]) return true;
        ++missingOfVendor_[size_t(problem.vendor)];
        return false;
    }
    // A line for each vendor without a folder whose pictures are missing: "The picture folder
    // "…" has no Appl folder: the 3,655 pictures markup named for Appl are missing".
    QStringList vendorSummaries(const QString& folder) const {
        QStringList lines;
        for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
            const qsizetype missing = missingOfVendor_[size_t(vendor)];
            if (missing == 0) continue;
            const QString name = chart::vendorName(vendor).toString();
            lines.append(
                QStringLiteral("The picture folder \"%1\" has no %2 folder: the %3 "
                               "%4 markup named for %2 %5 missing")
                    .arg(quoted(fullPath(folder)), name, counted(missing),
                         missing == 1 ? QStringLiteral("picture") : QStringLiteral("pictures"),
                         missing == 1 ? QStringLiteral("is") : QStringLiteral("are")));
        }
        return lines;
    }
    // "The picture folder "…" does not exist: the 44 pictures the chart names are missing", or
    // nothing when no problem was explained so.
    std::optional<QString> summary(const QString& folder) const {
        if (explained_ == 0) return std::nullopt;
        return QStringLiteral(
                   "The picture folder \"%1\" %2: the %3 pictures the chart names "
                   "for these vendors are missing")
            .arg(quoted(fullPath(folder)), folderProblem_, counted(explained_));
    }

  private:
    QString folderProblem_;
    qsizetype explained_ = 0;
    std::array<bool, chart::vendorCount> withoutFolder_;
    std::array<qsizetype, chart::vendorCount> missingOfVendor_{};
};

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
    ProblemFilter filter(chart);
    bool headed = false;
    ChartListener listener;
    listener.problem = [&](const PictureProblem& problem) {
        if (!filter.tells(problem)) return;
        if (!std::exchange(headed, true)) printLine(output.warnings, problemHeader);
        printLine(output.warnings, problemLine(problem));
    };
    listener.longValue = [&](int row, int field) {
        if (options.telling == Telling::Quiet) return;
        printLine(output.warnings, warningPrefix + cutValueLine(row, field));
    };
    std::optional<std::vector<VendorRecords>> generated =
        generateRecords(chart.rows, chart.folder, options.vendors, listener, options.size);
    for (const QString& line : filter.vendorSummaries(options.source.pictures))
        printLine(output.warnings, QStringLiteral("zephrane-batch: ") + line);
    if (const std::optional<QString> missing = filter.summary(options.source.pictures))
        throw Error(*missing + QStringLiteral("; nothing was written"));
    if (!generated) {
        throw Error(
            QStringLiteral("Nothing was written: the pictures listed above cannot be "
                           "embedded"));
    }
    // Every file is written whole before any replaces its name, and they replace their names
    // all or none, so that a run that fails on one leaves them all as they were.
    std::vector<PendingFile> files;
    const std::vector<FieldDef> fields = emojiFields();
    for (const VendorRecords& vendor : *generated) {
        files.push_back(pendingPacketFile(outputFileFor(options.out, vendor.tally.vendor), fields,
                                          vendor.records));
    }
    commitTogether(files);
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
    ProblemFilter filter(chart);
    printResultLine(output.out, problemHeader);
    qsizetype problems = 0;
    ChartListener listener;
    listener.problem = [&](const PictureProblem& problem) {
        ++problems;
        if (filter.tells(problem)) printResultLine(output.out, problemLine(problem));
    };
    listener.longValue = [&](int row, int field) {
        printResultLine(output.out, problemLine(row, u"", QString(), longValueProblem(field)));
        ++problems;
    };
    const std::vector<VendorTally> tallies =
        checkChart(chart.rows, chart.folder, options.vendors, listener);
    finishResults(output.out);
    for (const QString& line : filter.vendorSummaries(options.source.pictures))
        printLine(output.warnings, QStringLiteral("zephrane-batch: ") + line);
    if (const std::optional<QString> missing = filter.summary(options.source.pictures))
        printLine(output.warnings, QStringLiteral("zephrane-batch: ") + *missing);
    for (const VendorTally& tally : tallies)
        printLine(output.warnings, checkSummary(tally));
    return problems;
}

}  // namespace zephrane::batch
