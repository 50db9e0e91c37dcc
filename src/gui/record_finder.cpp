/*
 * Looks for a text in a set's codes and names on a background job and hands the row numbers found
 * to a callback. A call to find() answers at once, starts a job through search(), or marks the
 * text as waiting, to be picked up when the running job ends, so that one search runs at a time. A
 * job carries the values asked_ and revision_ had at its start, and its result is measured against
 * them on return.
 */
#include "gui/record_finder.h"

#include "core/emoji_fields.h"
#include "gui/record_table_model.h"

#include <QEventLoop>
#include <QTimer>

namespace zephrane {

RecordFinder::RecordFinder(const RecordTableModel& records, Found found)
    : records_(records), found_(std::move(found)) {
    connect(&records_, &QAbstractItemModel::modelReset, this, [this] { setChanged(true); });
    // An edit changes what a row is found by from the next text on; the rows shown stay.
    connect(&records_, &QAbstractItemModel::dataChanged, this, [this] { setChanged(false); });
}

void RecordFinder::find(const QString& text) {
    text_ = text;
    // Counted before the early returns, so that an empty text also outdates the search still
    // running.
    ++asked_;
    // A set that is not open has no records to find among: its table's empty row stays.
    if (text.trimmed().isEmpty() || !records_.recordSet().isActive()) {
        waiting_ = false;
        found_(std::nullopt);
        if (!job_.isRunning()) emit idle();
        return;
    }
    if (job_.isRunning()) {
        waiting_ = true;
        return;
    }
    search();
}

void RecordFinder::setChanged(bool rowsChanged) {
    ++revision_;
    // Without the prepared search, the next search() copies the codes and names afresh.
    search_.reset();
    if (rowsChanged && !text_.trimmed().isEmpty()) find(text_);
}

void RecordFinder::search() {
    waiting_ = false;
    std::shared_ptr<const RecordSearch> made = search_;
    std::vector<SearchedRecord> records;
    // The copy is taken before the job starts, so that the job has no need to read a set that may
    // change meanwhile.
    if (!made) {
        const RecordSet& set = records_.recordSet();
        records.reserve(size_t(set.rowCount()));
        for (int row = 0; row < set.rowCount(); ++row)
            records.push_back(
                {set.valueAt(row, codeField).bytes(), set.valueAt(row, nameField).bytes()});
    }
    job_.start(
        [this, made, records = std::move(records), text = text_, asked = asked_,
         revision = revision_](TaskProgress&) {
            auto searched = made ? made : std::make_shared<const RecordSearch>(records);
            auto rows = std::make_shared<std::vector<int>>(searched->rowsHolding(text));
            return BackgroundJob::Outcome{[this, searched, rows, asked, revision] {
                                              if (revision != revision_) return;
                                              // Kept even when a newer text has been given, which
                                              // can then be searched for without another copy.
                                              search_ = searched;
                                              if (asked == asked_) found_(*rows);
                                          },
                                          {}};
        },
        [this](const BackgroundJob::Ending& ending) {
            // A search that failed (out of memory) leaves the rows shown as they were.
            if (ending.adopt) ending.adopt();
            if (waiting_)
                search();
            else
                emit idle();
        });
}

bool RecordFinder::settle(int milliseconds) {
    if (!job_.isRunning()) return true;
    // The loop ends at idle() or at the timer, whichever comes first; the job's state then gives
    // the answer.
    QEventLoop loop;
    connect(this, &RecordFinder::idle, &loop, &QEventLoop::quit);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return !job_.isRunning();
}

}  // namespace zephrane
