/*
 * Checks the pictures that a chart's vendor columns name, builds the vendors' records from them,
 * and words the results for the log. Checking and generation share one walk over the rows, which
 * loads pictures in batches and calls the listener in row order. Generation then goes over the
 * rows a second time, only when no vendor had a problem, and takes the bytes from the same
 * NamedPictures that the walk has checked. Tallies stand in the order of the asked vendors, so a
 * position in that list, not a vendor's number, ties a cell to its tally.
 */
#include "chart/generation.h"

#include "chart/named_pictures.h"
#include "core/emoji_fields.h"
#include "core/error.h"
#include "core/job_control.h"
#include "core/record_set.h"

#include <QStringList>

namespace zephrane {
namespace {

// Pictures are checked a batch of rows at a time, so that what a walk holds stays small however
// long the chart.
constexpr size_t batchNames = 512;
// Names already found sound are not queued again, so a long chart that repeats a few pictures
// might never fill a batch by names; this bound flushes it by rows.
constexpr size_t batchRows = 4096;

// Field and chart column, code before name: the order in which the listener hears of a row's long
// values.
constexpr std::array<std::pair<int, int>, 2> textFields = {
    {{codeField, chart::codeColumn}, {nameField, chart::nameColumn}}};

// A shortened list names this many runs of consecutive rows.
constexpr size_t shortListRuns = 10;

// "3,953 records": a count as every message writes it, with its noun.
QString countedNoun(qsizetype count, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(counted(count), QLatin1StringView(count == 1 ? one : many));
}

// Rows as runs of consecutive numbers, "3", "20-25", at most `most` of them; `listed` tells how
// many rows they hold.
QStringList rowRuns(const std::vector<int>& rows, size_t most, size_t* listed) {
    QStringList runs;
    size_t first = 0;
    // The limit counts runs, not rows: 3, 17, 20, 21, 22 with a limit of 2 gives "3" and "17" and
    // sets `listed` to 2. The rows must be ascending for neighbours to join.
    for (; first < rows.size() && size_t(runs.size()) < most;) {
        size_t last = first;
        while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1)
            ++last;
        runs.append(last == first ? QString::number(rows[first])
                                  : QStringLiteral("%1-%2").arg(rows[first]).arg(rows[last]));
        // `first` is the start of the next run and also the number of rows covered so far, which
        // is what `listed` gets.
        first = last + 1;
    }
    *listed = first;
    return runs;
}

QString listedRows(const std::vector<int>& rows, RowList length) {
    size_t listed = 0;
    const QString runs =
        rowRuns(rows, length == RowList::Whole ? rows.size() : shortListRuns, &listed)
            .join(QStringLiteral(", "));
    // An empty list ends here too, as an empty text. Twelve scattered rows, shortened, go on to
    // name ten and end in "and 2 more rows".
    if (listed == rows.size()) return runs;
    return QStringLiteral("%1, \u2026 and %2")
        .arg(runs, countedNoun(qsizetype(rows.size() - listed), "more row", "more rows"));
}

// A row met on the walk, until its batch's pictures are checked.
struct WalkedRow {
    int number = 0;
    std::vector<int> longFields;
    std::vector<std::pair<size_t, QString>> cells;  // the asked vendors' cells naming a picture
};

// Walks the rows once, checking the pictures they name in batches, and tells what it finds in
// row order.
std::vector<VendorTally> walk(const ChartRows& rows, NamedPictures& pictures,
                              const std::vector<int>& vendors, const ChartListener& listener) {
    std::vector<VendorTally> tallies;
    for (int vendor : vendors)
        tallies.push_back({vendor, 0, {}, 0});
    const std::vector<FieldDef> fields = emojiFields();
    std::vector<WalkedRow> walked;
    std::vector<QString> unchecked;
    // The last row already reported, from which the next batch's progress starts.
    int toldRow = 0;
    JobControl& job = JobControl::current();
    auto tell = [&] {
        // The closing call can come with nothing waiting, after an empty chart or a batch that has
        // just been flushed, and then there is no last row to take.
        if (!walked.empty()) {
            // The job moves on as the batch's pictures are read and decoded, not only after.
            const int to = walked.back().number;
            pictures.check(unchecked, {toldRow, to, rows.lastRow()});
            job.report(to, rows.lastRow());
            toldRow = to;
        }
        for (const WalkedRow& row : walked) {
            for (int field : row.longFields) {
                if (listener.longValue) listener.longValue(row.number, field);
            }
            // Problems can be asked for only after the check above. A picture with a problem
            // counts once for each cell that names it.
            for (const auto& [index, name] : row.cells) {
                const QString problem = pictures.problemOf(name);
                if (problem.isEmpty()) continue;
                ++tallies[index].problems;
                if (listener.problem) listener.problem({row.number, vendors[index], name, problem});
            }
        }
        walked.clear();
        unchecked.clear();
    };
    rows.forEach([&](const ChartRow& row) {
        WalkedRow entry{row.number, {}, {}};
        for (const auto& [field, column] : textFields) {
            bool whole = true;
            // The value is dropped here; only whether it fitted its field matters.
            valueOfText(fields[size_t(field)], row.cell(column), &whole);
            if (!whole) entry.longFields.push_back(field);
        }
        for (size_t index = 0; index < vendors.size(); ++index) {
            const QStringView cell = row.cell(chart::firstVendorColumn + vendors[index]);
            if (chart::isNoPictureMarker(cell)) {
                tallies[index].rowsWithoutPicture.push_back(row.number);
                continue;
            }
            // Counts cells that name a picture, also those whose picture turns out to have a
            // problem, so it equals the number of records only when there are none.
            ++tallies[index].withPicture;
            QString name = cell.toString();
            // Soundness is known only once a batch is checked, so a name repeated within a batch
            // can be queued more than once.
            if (!pictures.isSound(name)) unchecked.push_back(name);
            entry.cells.emplace_back(index, std::move(name));
        }
        walked.push_back(std::move(entry));
        // Tested after the whole row, so that its long values and problems are told together; a
        // batch may therefore run past the limit by a few names.
        if (unchecked.size() >= batchNames || walked.size() >= batchRows) tell();
    });
    // Tells the rows left over since the last full batch.
    tell();
    return tallies;
}

}  // namespace

std::vector<VendorTally> checkChart(const ChartRows& rows, const PictureFolder& folder,
                                    const std::vector<int>& vendors,
                                    const ChartListener& listener) {
    NamedPictures pictures(folder, false);
    return walk(rows, pictures, vendors, listener);
}

std::optional<std::vector<VendorRecords>> generateRecords(const ChartRows& rows,
                                                          const PictureFolder& folder,
                                                          const std::vector<int>& vendors,
                                                          const ChartListener& listener,
                                                          const PictureSize& size) {
    NamedPictures pictures(folder, true, size);
    std::vector<VendorRecords> generated;
    for (VendorTally& tally : walk(rows, pictures, vendors, listener)) {
        // The walk has finished by now, so the listener has heard the problems of all the vendors,
        // not just this one's.
        if (tally.problems > 0) return std::nullopt;
        generated.push_back({std::move(tally), {}});
        generated.back().records.reserve(size_t(generated.back().tally.withPicture));
    }
    const std::vector<FieldDef> fields = emojiFields();
    rows.forEach([&](const ChartRow& row) {
        // Set but not looked at: the walk has already told which values are cut.
        bool whole = true;
        const Value code = valueOfText(fields[codeField], row.cell(chart::codeColumn), &whole);
        const Value name = valueOfText(fields[nameField], row.cell(chart::nameColumn), &whole);
        for (VendorRecords& vendor : generated) {
            const QStringView cell = row.cell(chart::firstVendorColumn + vendor.tally.vendor);
            // The same test as in the walk, so each vendor gets exactly the `withPicture` records
            // reserved above.
            if (chart::isNoPictureMarker(cell)) continue;
            vendor.records.push_back({Value::ofInteger(row.number), code, name,
                                      Value::ofBytes(pictures.bytesOf(cell.toString()))});
        }
    });
    return generated;
}

QString generationSummary(const VendorTally& tally, RowList length) {
    const QString vendor = chart::vendorName(tally.vendor).toString();
    const QString records = countedNoun(tally.withPicture, "record", "records");
    if (tally.rowsWithoutPicture.empty())
        return QStringLiteral("%1: %2, no rows without a picture").arg(vendor, records);
    return QStringLiteral("%1: %2, %3 without a picture: %4")
        .arg(vendor, records,
             countedNoun(qsizetype(tally.rowsWithoutPicture.size()), "row", "rows"),
             listedRows(tally.rowsWithoutPicture, length));
}

QString checkSummary(const VendorTally& tally) {
    return QStringLiteral("%1: %2 with a picture, %3 without, %4")
        .arg(chart::vendorName(tally.vendor).toString(),
             countedNoun(tally.withPicture, "row", "rows"))
        .arg(counted(qsizetype(tally.rowsWithoutPicture.size())))
        .arg(countedNoun(tally.problems, "problem", "problems"));
}

QString cutValueLine(int row, int field) {
    const FieldDef def = emojiFields()[size_t(field)];
    return QStringLiteral("Row %1: %2 cut to %3 bytes").arg(row).arg(def.name).arg(def.width);
}

QString describeProblem(const PictureProblem& problem) {
    const QString where = QStringLiteral("Row %1, %2")
                              .arg(problem.row)
                              .arg(chart::vendorName(problem.vendor).toString());
    // An empty cell has no name to quote, so the line goes straight from the vendor to the
    // problem.
    if (problem.picture.isEmpty()) return where + QStringLiteral(": ") + problem.problem;
    return QStringLiteral("%1, \"%2\": %3").arg(where, quoted(problem.picture), problem.problem);
}

}  // namespace zephrane
