#include "gui/picture_loader.h"

#include "gui/picture_box.h"
#include "pictures/picture.h"

#include <QEventLoop>
#include <QTimer>

namespace zephrane {

BoxPicture BoxPicture::fitted(const Picture& picture, QSize room, const QString& source) {
    BoxPicture fitted;
    fitted.ownSize = QSize(picture.width, picture.height);
    fitted.source = source;
    const QImage image = toImage(picture);
    // Scaled here, on the loader's thread: the window never holds more than the box shows.
    fitted.image = image.width() <= room.width() && image.height() <= room.height()
                       ? image
                       : image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return fitted;
}

PictureLoader::PictureLoader() : thread_([this](std::stop_token stop) { serve(stop); }) {}

PictureLoader::~PictureLoader() {
    thread_.request_stop();
    thread_.join();
}

void PictureLoader::request(Job job, Show show) {
    const std::lock_guard lock(mutex_);
    if (waiting_) --pending_;  // overtaken before it started
    waiting_.emplace(std::move(job), std::move(show));
    ++newest_;
    ++pending_;
    changed_.notify_all();
}

void PictureLoader::forget() {
    bool none = false;
    {
        const std::lock_guard lock(mutex_);
        if (waiting_) none = --pending_ == 0;
        waiting_.reset();
        ++newest_;
    }
    if (none) emit idle();
}

bool PictureLoader::isIdle() {
    const std::lock_guard lock(mutex_);
    return pending_ == 0;
}

// Waits in an event loop of its own, which sleeps until an event comes.
bool PictureLoader::settle(int milliseconds) {
    if (isIdle()) return true;
    QEventLoop loop;
    connect(this, &PictureLoader::idle, &loop, &QEventLoop::quit);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return isIdle();
}

bool PictureLoader::isNewest(quint64 number) {
    const std::lock_guard lock(mutex_);
    return number == newest_;
}

namespace {

// A job that a newer request overtook.
struct Overtaken {};

}  // namespace

void PictureLoader::serve(std::stop_token stop) {
    for (;;) {
        std::pair<Job, Show> next;
        quint64 number = 0;
        {
            std::unique_lock lock(mutex_);
            if (!changed_.wait(lock, stop, [this] { return waiting_.has_value(); })) return;
            next = std::move(*waiting_);
            waiting_.reset();
            number = newest_;
        }
        const Show& show = next.second;
        auto ready = [&](int box, BoxPicture picture) {
            if (!isNewest(number)) throw Overtaken();
            QMetaObject::invokeMethod(
                this,
                [this, number, show, box, picture = std::move(picture)] {
                    if (isNewest(number)) show(box, picture);
                },
                Qt::QueuedConnection);
        };
        try {
            next.first(ready);
        } catch (...) {
            // Overtaken; a job marks its own pictures' failures, anything else shows nothing.
        }
        // Counted as done once every picture it handed over has been shown.
        QMetaObject::invokeMethod(
            this,
            [this] {
                bool none = false;
                {
                    const std::lock_guard lock(mutex_);
                    none = --pending_ == 0;
                }
                if (none) emit idle();
            },
            Qt::QueuedConnection);
    }
}

}  // namespace zephrane
