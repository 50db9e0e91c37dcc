#pragma once

#include "gui/background_job.h"
#include "gui/box_picture.h"

#include <QObject>

#include <functional>
#include <optional>

namespace zephrane {

// Decodes pictures for picture boxes as jobs of the window's pool, so that walking rows of large
// pictures never holds the window up. Requests are served one at a time: one that a newer
// request overtook before it started is dropped, and one overtaken while it runs is cancelled,
// so that only the row or record the user stopped at is drawn. Each picture is drawn as soon
// as it is ready. The running job is stopped when the loader goes.
class PictureLoader : public QObject {
    Q_OBJECT

  public:
    // Hands one box's picture over as soon as it is ready.
    using Ready = std::function<void(int box, BoxPicture picture)>;
    using Job = std::function<void(const Ready& ready)>;
    using Show = std::function<void(int box, const BoxPicture& picture)>;

    PictureLoader() = default;
    ~PictureLoader() override;

    // Runs `job` on the pool; `show` gets each of its pictures on the window's thread.
    void request(Job job, Show show);
    // Drops what is waiting and what runs, so that nothing more is shown.
    void forget();
    // Handles the window's events until every request made so far is shown or dropped, or the
    // time is up; tells whether it is.
    bool settle(int milliseconds);

  signals:
    // Every request made so far is shown or dropped.
    void idle();

  private:
    void startWaiting();

    BackgroundJob running_;
    std::optional<std::pair<Job, Show>> waiting_;
};

}  // namespace zephrane
