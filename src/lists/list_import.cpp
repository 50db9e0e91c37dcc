#include "lists/list_import.h"

#include "chart/code_folders.h"
#include "core/error.h"
#include "core/file_reader.h"
#include "core/write_target.h"
#include "lists/chart_file_reader.h"
#include "lists/list_chart.h"
#include "lists/list_problems.h"
#include "lists/page_reader.h"
#include "lists/picture_writer.h"
#include "lists/staged_folder.h"
#include "lists/test_file_reader.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

namespace zephrane::lists {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto progressInterval = std::chrono::milliseconds(200);
// A test file is a few hundred kilobytes, read whole.
constexpr qint64 maxTestFileBytes = 64 * 1024 * 1024;
constexpr qint64 maxChartFileBytes = 64 * 1024 * 1024;
const QString chartFileName = QStringLiteral("chart.csv");
const QString picturesFolderName = QStringLiteral("pictures");
// What the pictures of a row without a file name are checked as.
const QString uncheckedName = QStringLiteral("picture.png");
const QString pictureExtension = QStringLiteral(".png");
// What stays of a picture in its row once the writer has it: the chart needs to know only that
// there is one.
const QByteArray pictureSent = QByteArrayLiteral("sent");
// Pages from this size on are read as two parts at once: the parser takes a picture's attribute
// a character at a time, which is most of an import.
constexpr qint64 twoPartBytes = 16 * 1024 * 1024;

// The start of the first line after `at`; -1 when there is none near.
qint64 lineStartAfter(int descriptor, qint64 at) {
    QByteArray window(64 * 1024, Qt::Uninitialized);
    const ssize_t got = ::pread(descriptor, window.data(), size_t(window.size()), at);
    const qsizetype lineBreak = got > 0 ? window.first(got).indexOf('\n') : -1;
    return lineBreak < 0 ? -1 : at + lineBreak + 1;
}

// The line breaks before `end`.
qint64 linesBefore(int descriptor, qint64 end) {
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    qint64 lines = 0;
    for (qint64 at = 0; at < end;) {
        const ssize_t got =
            ::pread(descriptor, chunk.data(), size_t(qMin<qint64>(chunk.size(), end - at)), at);
        if (got <= 0) {
            throw Error(QStringLiteral("The page cannot be read. %1").arg(qt_error_string(errno)));
        }
        lines += chunk.first(got).count('\n');
        at += got;
    }
    return lines;
}

// The chart file in the staged folder, written a block at a time as the rows come.
class ChartFile {
  public:
    explicit ChartFile(int folder) {
        const int descriptor = ::openat(folder, QFile::encodeName(chartFileName).constData(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0 || !file_.open(descriptor, QIODevice::WriteOnly, QFile::AutoCloseHandle))
            throw Error(cannotCreateFileMessage(chartFileName, qt_error_string(errno)));
    }
    void add(const QString& line) {
        if (file_.write((line + u'\n').toUtf8()) < 0) fail();
    }
    void close() {
        if (!file_.flush()) fail();
        file_.close();
    }

  private:
    [[noreturn]] void fail() {
        throw Error(cannotWriteFileMessage(chartFileName, file_.errorString()));
    }
    QFile file_;
};

class Importer {
  public:
    explicit Importer(const ImportRequest& request)
        : request_(request),
          fonts_(request.fonts, request.fontSize),
          folder_(request.out),
          chart_(folder_.descriptor()),
          writer_(folder_.descriptor()) {}

    std::optional<ImportSummary> run();

  private:
    void read(int list);
    // A large page is read as two parts at once, one on each core.
    void readPage(int list, int descriptor, qint64 bytes, const ListListener& listener);
    void take(ListRow&& row, int list);
    // Checks a row, puts it in the chart and counts it; the name of its pictures when sound.
    std::optional<QString> record(const ListRow& row, int list);
    // Hands the row's pictures to the writer, each leaving a mark in the row.
    void sendPictures(ListRow& row, int list, const std::optional<QString>& fileName, bool write);
    bool goOn(int list, qint64 bytesRead, qint64 bytes, bool now);
    ListListener listenerFor(int list, qint64 bytes);

    const ImportRequest& request_;
    FontFill fonts_;  // first, so that a font that is none fails before anything is made
    StagedFolder folder_;
    ChartFile chart_;
    ListRowCheck check_;
    std::vector<ListProblem> problems_;
    ImportSummary summary_;
    bool cancelled_ = false;
    Clock::time_point lastTold_ = Clock::now();
    PictureWriter writer_;  // last, so that its thread ends before the folder goes
};

std::optional<ImportSummary> Importer::run() {
    chart_.add(chartCaptionLine());
    for (int list = 0; list < request_.lists.size() && !cancelled_; ++list)
        read(list);
    if (cancelled_) return std::nullopt;
    std::vector<ListProblem> pictureProblems = writer_.finish();
    problems_.insert(problems_.end(), pictureProblems.begin(), pictureProblems.end());
    if (!problems_.empty()) throw Error(listProblemsMessage(std::move(problems_), request_.lists));
    chart_.add(chartTotalLine(summary_.rows));
    chart_.close();
    if (request_.cancel && request_.cancel->load()) return std::nullopt;
    folder_.place();
    summary_.chart = QDir(request_.out).filePath(chartFileName);
    summary_.pictureFolder = QDir(request_.out).filePath(picturesFolderName);
    summary_.fonts = fonts_.tallies();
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
            readPage(list, file.handle(), bytes, listener);
            break;
        case ListKind::TestFile:
            summary_.lists.back().leftOut =
                readTestFile(file.readRest(maxTestFileBytes), list, listener);
            break;
        case ListKind::Chart:
            readChartFile(file.readRest(maxChartFileBytes), list, listener);
            break;
        case ListKind::Neither:
            problems_.push_back({list, 0, QString(),
                                 QStringLiteral("This is neither a saved emoji list page nor "
                                                "an emoji test file")});
            break;
    }
    if (!cancelled_) goOn(list, bytes, bytes, true);
}

ListListener Importer::listenerFor(int list, qint64 bytes) {
    ListListener listener;
    listener.row = [this, list](ListRow&& row) { take(std::move(row), list); };
    listener.problem = [this](ListProblem&& problem) { problems_.push_back(std::move(problem)); };
    listener.goOn = [this, list, bytes](qint64 bytesRead) {
        return goOn(list, bytesRead, bytes, false);
    };
    return listener;
}

void Importer::take(ListRow&& row, int list) {
    ListListener told;
    told.problem = [this](ListProblem&& problem) { problems_.push_back(std::move(problem)); };
    fonts_.fill(row, list, told);
    const std::optional<QString> fileName = record(row, list);
    // Once the import is known to fail, nothing more is written; the pictures are still
    // checked, those of rows with problems too, so that every problem is told.
    sendPictures(row, list, fileName, fileName && problems_.empty());
}

std::optional<QString> Importer::record(const ListRow& row, int list) {
    ListListener listener;
    listener.problem = [this](ListProblem&& problem) { problems_.push_back(std::move(problem)); };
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
                     write,
                     {list, row.line, row.number, {}}});
    }
}

void Importer::readPage(int list, int descriptor, qint64 bytes, const ListListener& listener) {
    const qint64 middle = bytes >= twoPartBytes ? lineStartAfter(descriptor, bytes / 2) : -1;
    if (middle < 0) return readListPage(descriptor, bytes, list, listener);
    std::atomic<qint64> handOver = -1;
    std::atomic<qint64> secondRead = 0;
    std::atomic<bool> abandon = false;
    std::vector<ListRow> secondRows;
    std::vector<ListProblem> secondProblems;
    std::exception_ptr secondFailure;
    PartRead first;
    PartRead second;
    {
        // The second part's pictures go to the writer as they come, each named by its code as
        // the check will name it; its rows wait for the first part's.
        std::jthread secondPart([&] {
            try {
                const PagePart part{middle, linesBefore(descriptor, middle), true, &handOver};
                ListListener told;
                told.row = [&](ListRow&& row) {
                    fonts_.fill(row, list, told);
                    const std::optional<QString> spelling = codeSpelling(row.code);
                    sendPictures(
                        row, list,
                        spelling ? std::optional(*spelling + pictureExtension) : std::nullopt,
                        spelling.has_value());
                    secondRows.push_back(std::move(row));
                };
                told.problem = [&](ListProblem&& problem) {
                    secondProblems.push_back(std::move(problem));
                };
                told.goOn = [&](qint64 read) {
                    secondRead = read;
                    return !abandon && !(request_.cancel && request_.cancel->load());
                };
                second = readListPagePart(descriptor, bytes, list, part, told);
            } catch (...) {
                secondFailure = std::current_exception();
            }
        });
        ListListener firstTold = listener;
        // Both parts read the lines between the middle and the hand-over: the sum may pass
        // the size.
        firstTold.goOn = [&](qint64 read) {
            return goOn(list, qMin(read + secondRead, bytes), bytes, false);
        };
        try {
            first = readListPagePart(descriptor, bytes, list, {0, 0, false, &handOver}, firstTold);
        } catch (...) {
            abandon = true;
            throw;
        }
    }
    if (secondFailure) std::rethrow_exception(secondFailure);
    if (cancelled_ || (request_.cancel && request_.cancel->load())) {
        cancelled_ = true;
        return;
    }
    // Where the first part read to the end, the second part's rows and problems are its own
    // again; where it left rows to the second part, those from there on are taken. Problems
    // that both parts found in the lines both read are told once (listProblemsMessage).
    qsizetype rows = first.rows;
    if (first.leftAt >= 0) {
        for (const ListRow& row : secondRows) {
            if (row.at < first.leftAt) continue;
            record(row, list);
            ++rows;
        }
        problems_.insert(problems_.end(), secondProblems.begin(), secondProblems.end());
    }
    if (const std::optional<QString> empty =
            emptyPageProblem(first.captionsSeen || second.captionsSeen, rows))
        problems_.push_back({list, 0, QString(), *empty});
}

bool Importer::goOn(int list, qint64 bytesRead, qint64 bytes, bool now) {
    if (request_.cancel && request_.cancel->load()) {
        cancelled_ = true;
        return false;
    }
    if (request_.progress && (now || Clock::now() - lastTold_ >= progressInterval)) {
        lastTold_ = Clock::now();
        std::vector<qsizetype> fontRows;
        for (const FontTally& font : fonts_.tallies())
            fontRows.push_back(font.rows);
        request_.progress({list, bytesRead, bytes, summary_.rows, std::move(fontRows)});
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

std::optional<ImportSummary> importLists(const ImportRequest& request) {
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
    lines.append(QStringLiteral("Imported %1 emoji: %2")
                     .arg(counted(summary.rows), picturesPerVendor(summary.pictures)));
    return lines;
}

}  // namespace zephrane::lists
