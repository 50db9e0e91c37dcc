#pragma once

#include "chart/record_search.h"
#include "gui/background_job.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zephrane {

class RecordTableModel;

// Finds the rows of a record set whose name or code holds a text (RecordSearch), off the window's
// thread as a job of the window's pool. The set's codes and names are copied for the job when the
// set is searched first after it changed, and made ready to be searched there; later texts are
// searched without a copy. The newest text wins: a text given while a search runs waits for it,
// in place of any text waiting, and only the rows found for the newest text are told. When the
// set's rows change (another file loaded) the text is searched for again.
class RecordFinder : public QObject {
    Q_OBJECT

  public:
    // Told the rows found, in order; nothing: every row, for the empty text or a set that is
    // not open.
    using Found = std::function<void(const std::optional<std::vector<int>>& rows)>;

    RecordFinder(const RecordTableModel& records, Found found);

    void find(const QString& text);
    // Handles the window's events until no search runs or waits, or the time is up; tells
    // whether none does.
    bool settle(int milliseconds);

  signals:
    void idle();

  private:
    void search();
    void setChanged(bool rowsChanged);

    const RecordTableModel& records_;
    Found found_;
    QString text_;
    int asked_ = 0;     // texts given, so that only the newest is told
    int revision_ = 0;  // changes of the set, so that a search of what it held is not told
    bool waiting_ = false;
    std::shared_ptr<const RecordSearch> search_;  // of the set as it is, once made
    BackgroundJob job_;
};

}  // namespace zephrane
