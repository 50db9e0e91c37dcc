#include "lists/list_import.h"

#include "chart/code_folders.h"
#include "core/error.h"
#include "core/file_reader.h"
#include "core/job_control.h"
#include "core/new_file.h"
#include "core/staged_folder.h"
#include "lists/chart_file_reader.h"
#include "lists/font_rows.h"
#include "lists/list_chart.h"
#include "lists/list_problems.h"
#include "lists/page_reader.h"
#include "lists/picture_writer.h"
#include "lists/test_file_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace zephrane::lists {
namespace {

// A test file is a few hundred kilobytes, read whole.
constexpr qint64 maxTestFileBytes = 64 * 1024 * 1024;
constexpr qint64 maxChartFileBytes = 64 * 1024 * 1024;
// Far more rows than any emoji list holds (a few thousand): past it a hostile page's rows are
// refused rather than remembered, so that the codes checked for repeats stay within memory.
constexpr qsizetype maxImportRows = 2'000'000;
const QString chartFileName = QStringLiteral("chart.csv");
const QString picturesFolderName = QStringLiteral("pictures");
// What the pictures of a row without a file name are checked as.
const QString uncheckedName = QStringLiteral("picture.png");
// What stays of a picture in its row once the writer has it: the chart needs to know only that
// there is one.
const QByteArray pictureSent = QByteArrayLiteral("sent");
constexpr qsizetype chartBlockBytes = 256 * 1024;

// The chart file in the staged folder, written a block at a time as the rows come; a failure
// names it inside the folder asked for, with the system's reason.
class ChartFile {
  public:
    explicit ChartFile(const StagedFolder& folder)
        : file_(folder.descriptor(), QFile::encodeName(chartFileName),
                folder.placeOf(chartFileName)) {}

    void add(const QString& line) {
        block_ += line.toUtf8();
        block_ += '\n';
        if (block_.size() >= chartBlockBytes) writeBlock();
    }
    void close() {
        writeBlock();
        file_.close();
    }

  private:
    void writeBlock() {
        file_.write(block_);
        block_.clear();
    }
    NewFile file_;
    QByteArray block_;
};

class Importer {
  public:
    explicit Importer(const ImportRequest& request)
        : request_(request),
          fonts_(request.fonts, request.fontSize),
          svgs_(request.svgSets, request.svgSize),
          rows_(fonts_, problemListener()),
          folder_(request.out, StagedFolder::Place::NewFolder),
          chart_(folder_),
          writer_(folder_.descriptor(), request.out, request.lists, picturesFolderName) {}

    ImportSummary run();

  private:
    void read(int list);
    void take(ListRow&& row, int list);
    // Checks a row, puts it in the chart and counts it; the name of its pictures when sound.
    std::optional<QString> record(const ListRow& row, int list);
    // Hands the row's pictures to the writer, each leaving a mark in the row.
    void sendPictures(ListRow& row, int list, const std::optional<QString>& fileName, bool write);
    bool goOn(int list, qint64 bytesRead, qint64 bytes, bool now);
    void tell(ListProblem&& problem);
    // Tells a reader's problem in its place among the rows drawn meanwhile.
    void tellInOrder(ListProblem&& problem);
    ListListener problemListener();
    ListListener listenerFor(int list, qint64 bytes);

    const ImportRequest& request_;
    // First, so that a font that is none, or an SVG folder that cannot be read, fails before
    // anything is made.
    FontFill fonts_;
    SvgFill svgs_;
    FontRows rows_;
    qsizetype rowsHanded_ = 0;
    StagedFolder folder_;
    ChartFile chart_;
    ListRowCheck check_;
    std::vector<ListProblem> problems_;  // the first maxListedProblems
    qsizetype unlisted_ = 0;             // and how many more
    ImportSummary summary_;
    JobControl& job_ = JobControl::current();
    bool cancelled_ = false;  // a reader was told to stop
    // Last, so that its threads end before the folder goes, and before the fonts whose
    // bytes hold their pictures.
    PictureWriter writer_;
};

ImportSummary Importer::run() {
    chart_.add(chartCaptionLine());
    for (int list = 0; list < request_.lists.size(); ++list)
        read(list);
    rows_.finish();
    for (ListProblem& problem : writer_.finish())
        tell(std::move(problem));
    unlisted_ += writer_.unlistedProblems();
    job_.stopIfRequested();
    if (!problems_.empty())
        throw Error(listProblemsMessage(std::move(problems_), request_.lists, unlisted_));
    svgs_.finish();
    chart_.add(chartTotalLine(summary_.rows));
    chart_.close();
    job_.stopIfRequested();
    // The pictures came from the fonts' bytes as they were read; a font changed since may have
    // given what is no longer its own.
    fonts_.checkUnchanged();
    folder_.place();
    summary_.chart = QDir(request_.out).filePath(chartFileName);
    summary_.pictureFolder = QDir(request_.out).filePath(picturesFolderName);
    summary_.fonts = fonts_.tallies();
    summary_.svgSets = svgs_.tallies();
    return std::move(summary_);
}

void Importer::read(int list) {
    const QString& path = request_.lists[list];
    InputFile file(path, InputFile::Kind::RegularOnly, InputFile::Reads::Whole);
    const ListKind kind = listKindOf(file.read(listKindBytes));
    if (!file.seek(0)) file.fail(file.errorString());
    summary_.lists.push_back({path, kind});
    const qint64 bytes = file.size();
    const ListListener listener = listenerFor(list, bytes);
    switch (kind) {
        case ListKind::Page:
            readListPage(file.handle(), bytes, list, listener);
            break;
        case ListKind::TestFile:
            summary_.lists.back().leftOut =
                readTestFile(file.readRest(maxTestFileBytes), list, listener);
            break;
        case ListKind::Chart:
            readChartFile(file.readRest(maxChartFileBytes), list, listener);
            break;
        case ListKind::Neither:
            tellInOrder({list, 0, QString(),
                         QStringLiteral("This is neither a saved emoji list page nor "
                                        "an emoji test file")});
            break;
    }
    if (cancelled_) throw Cancelled();
    goOn(list, bytes, bytes, true);
}

ListListener Importer::problemListener() {
    ListListener listener;
    listener.problem = [this](ListProblem&& problem) { tell(std::move(problem)); };
    return listener;
}

ListListener Importer::listenerFor(int list, qint64 bytes) {
    ListListener listener;
    listener.row = [this, list](ListRow&& row) { take(std::move(row), list); };
    listener.problem = [this](ListProblem&& problem) { tellInOrder(std::move(problem)); };
    listener.goOn = [this, list, bytes](qint64 bytesRead) {
        return goOn(list, bytesRead, bytes, false);
    };
    return listener;
}

void Importer::take(ListRow&& row, int list) {
    if (rowsHanded_ >= maxImportRows) {
        if (rowsHanded_++ == maxImportRows) {
            tellInOrder({list, row.line, row.number,
                         QStringLiteral("The lists hold more than %1 emoji rows; this row and "
                                        "those after it are not taken")
                             .arg(counted(maxImportRows))});
        }
        return;
    }
    ++rowsHanded_;
    rows_.add(std::move(row), list, [this, list](ListRow& filled) {
        ListListener told;
        told.problem = [this](ListProblem&& problem) { tell(std::move(problem)); };
        svgs_.fill(filled, list, told);
        const std::optional<QString> fileName = record(filled, list);
        // Once the import is known to fail, nothing more is written; the pictures are still
        // checked, those of rows with problems too, so that every problem is told.
        sendPictures(filled, list, fileName, fileName && problems_.empty());
    });
}

std::optional<QString> Importer::record(const ListRow& row, int list) {
    ListListener listener;
    listener.problem = [this](ListProblem&& problem) { tell(std::move(problem)); };
    const std::optional<QString> fileName = check_.check(row, list, listener);
    if (fileName && problems_.empty()) chart_.add(chartLine(row));
    ++summary_.rows;
    ListTally& tally = summary_.lists.back();
    ++tally.rows;
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
        if (!row.pictures[size_t(vendor)].isEmpty()) ++tally.pictures[size_t(vendor)];
        if (!row.pictures[size_t(vendor)].isEmpty() || !row.drawn[size_t(vendor)].isEmpty())
            ++summary_.pictures[size_t(vendor)];
    }
    return fileName;
}

void Importer::sendPictures(ListRow& row, int list, const std::optional<QString>& fileName,
                            bool write) {
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
        const bool embedded = !row.pictures[size_t(vendor)].isEmpty();
        QByteArray& picture = embedded ? row.pictures[size_t(vendor)] : row.drawn[size_t(vendor)];
        if (picture.isEmpty()) continue;
        writer_.add({vendor,
                     fileName.value_or(uncheckedName),
                     std::exchange(picture, pictureSent),
                     embedded,
                     embedded ? 0 : row.drawSize[size_t(vendor)],
                     write,
                     {list, row.line, row.number, {}},
                     embedded ? QString() : std::move(row.drawnFrom[size_t(vendor)])});
    }
}

void Importer::tellInOrder(ListProblem&& problem) {
    rows_.after([this, problem = std::move(problem)]() mutable { tell(std::move(problem)); });
}

void Importer::tell(ListProblem&& problem) {
    writer_.stopWriting();
    if (qsizetype(problems_.size()) < maxListedProblems)
        problems_.push_back(std::move(problem));
    else
        ++unlisted_;
}

// Told by the readers after each row; they stop, and the import with them, when the job is to.
bool Importer::goOn(int list, qint64 bytesRead, qint64 bytes, bool now) {
    if (job_.stopRequested()) {
        cancelled_ = true;
        return false;
    }
    if (now || job_.reportDue()) {
        QString stage =
            QStringLiteral("Reading %1: %2 emoji")
                .arg(quoted(QFileInfo(request_.lists[list]).fileName()), counted(summary_.rows));
        for (const FontTally& font : fonts_.tallies()) {
            stage += QStringLiteral("; %1 font %2 rows")
                         .arg(chart::vendorName(font.vendor).toString(), counted(font.rows));
        }
        job_.report(bytesRead, bytes, stage);
    }
    return true;
}

QString picturesPerVendor(const std::array<qsizetype, chart::vendorCount>& pictures) {
    QStringList parts;
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
        parts.append(chart::vendorName(vendor).toString() + u' ' +
                     counted(pictures[size_t(vendor)]) +
                     (vendor == 0 ? QStringLiteral(" pictures") : QString()));
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

ImportSummary importLists(const ImportRequest& request) {
    refuseSharedVendors(request.fonts, request.svgSets);
    return Importer(request).run();
}

QStringList importSummaryLines(const ImportSummary& summary) {
    QStringList lines;
    for (const ListTally& list : summary.lists) {
        QString line =
            QStringLiteral("\"%1\": %2 emoji").arg(quoted(list.path), counted(list.rows));
        if (list.kind == ListKind::TestFile) {
            line += QStringLiteral(" (fully-qualified), %1 lines of other statuses left out")
                        .arg(counted(list.leftOut));
        } else if (list.kind == ListKind::Chart) {
            line += QStringLiteral(", a chart's rows as they stand");
        } else {
            line += QStringLiteral(": ") + picturesPerVendor(list.pictures);
        }
        lines.append(line);
    }
    lines.append(fontSummaryLines(summary.fonts));
    lines.append(svgSummaryLines(summary.svgSets));
    lines.append(QStringLiteral("Imported %1 emoji: %2")
                     .arg(counted(summary.rows), picturesPerVendor(summary.pictures)));
    return lines;
}

}  // namespace zephrane::lists
