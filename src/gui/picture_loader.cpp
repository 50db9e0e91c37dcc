#include "gui/picture_loader.h"

#include <QEventLoop>
#include <QTimer>

namespace zephrane {

// Nothing waiting starts, and nothing more is told, while the running job stops.
PictureLoader::~PictureLoader() {
    waiting_.reset();
    blockSignals(true);
    running_.cancelAndWait();
}

void PictureLoader::request(Job job, Show show) {
    waiting_.emplace(std::move(job), std::move(show));
    running_.cancel();  // overtaken: it stops at its next picture, or within one
    if (!running_.isRunning()) startWaiting();
}

void PictureLoader::forget() {
    waiting_.reset();
    running_.cancel();
}

void PictureLoader::startWaiting() {
    if (!waiting_) {
        emit idle();
        return;
    }
    auto [job, show] = std::move(*waiting_);
    waiting_.reset();
    running_.start(
        [job = std::move(job), show = std::move(show)](TaskProgress& progress) {
            job([&progress, &show](int box, BoxPicture picture) {
                progress.stopIfRequested();
                progress.deliver([show, box, picture = std::move(picture)] { show(box, picture); });
            });
            return BackgroundJob::Outcome{};
        },
        // Ended on the window's thread: the next request, if any, starts now.
        [this](const BackgroundJob::Ending&) { startWaiting(); });
}

// Waits in an event loop of its own, which sleeps until an event comes.
bool PictureLoader::settle(int milliseconds) {
    if (!running_.isRunning() && !waiting_) return true;
    QEventLoop loop;
    connect(this, &PictureLoader::idle, &loop, &QEventLoop::quit);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return !running_.isRunning() && !waiting_;
}

}  // namespace zephrane
