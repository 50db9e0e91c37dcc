#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace zephrane {

struct Picture;

// What a picture box shows of a picture: the picture no larger than the box's device pixels
// (a larger one is scaled down as soon as it is decoded, and only that is kept), the picture's
// own size and where it came from; or why it could not be shown; or nothing.
struct BoxPicture {
    QImage image;
    QSize ownSize;
    QString source;
    QString problem;

    // A decoded picture fitted to a box of `room` device pixels.
    static BoxPicture fitted(const Picture& picture, QSize room, const QString& source);
};

// Decodes pictures for picture boxes on a thread of its own, so that walking rows of large
// pictures never holds the window up. Requests are served one at a time: one that a newer
// request overtook before it started is dropped, and one overtaken while it runs stops at its
// next picture, so that only the row or record the user stopped at is drawn. Each picture is
// drawn as soon as it is ready.
class PictureLoader : public QObject {
    Q_OBJECT

  public:
    // Hands one box's picture over as soon as it is ready.
    using Ready = std::function<void(int box, BoxPicture picture)>;
    using Job = std::function<void(const Ready& ready)>;
    using Show = std::function<void(int box, const BoxPicture& picture)>;

    PictureLoader();
    ~PictureLoader() override;

    // Runs `job` on the loader's thread; `show` gets each of its pictures on the window's
    // thread.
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
    bool isIdle();
    void serve(std::stop_token stop);
    bool isNewest(quint64 number);

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::optional<std::pair<Job, Show>> waiting_;
    quint64 newest_ = 0;   // the number of the newest request
    quint64 pending_ = 0;  // requests not yet shown or dropped
    std::jthread thread_;
};

}  // namespace zephrane
