#include "gui/background_work.h"

#include "core/error.h"
#include "gui/action_runner.h"

#include <QEventLoop>
#include <QProgressBar>
#include <QPushButton>

namespace zephrane {

void TaskProgress::stopIfCancelled() const {
    if (cancelled_) throw Cancelled();
}

BackgroundWork::BackgroundWork(ActionRunner& runner, QProgressBar& bar, QPushButton& cancel)
    : runner_(runner), bar_(bar), cancelButton_(cancel) {
    bar_.hide();
    cancelButton_.hide();
    connect(&cancelButton_, &QPushButton::clicked, this, &BackgroundWork::cancel);
    // The bar is brought up to date a few times a second: the worker only counts.
    poll_.setInterval(100);
    connect(&poll_, &QTimer::timeout, this, &BackgroundWork::showProgress);
}

BackgroundWork::~BackgroundWork() {
    cancelAndWait();
}

void BackgroundWork::start(const QString& what, const QString& format, Work work) {
    if (busy_) throw Error(QStringLiteral("Wait until \"%1\" has ended, or cancel it").arg(what_));
    if (worker_.joinable()) worker_.join();  // a task that ended, whose result was delivered
    busy_ = true;
    what_ = what;
    format_ = format;
    progress_.done_ = 0;
    progress_.total_ = 0;
    progress_.cancelled_ = false;
    showProgress();
    bar_.show();
    cancelButton_.setEnabled(true);
    cancelButton_.show();
    poll_.start();
    emit busyChanged(true);
    worker_ = std::jthread([this, work = std::move(work)] {
        std::function<void()> done;
        std::exception_ptr failure;
        try {
            done = work(progress_);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this, [this, done = std::move(done), failure] { finish(done, failure); },
            Qt::QueuedConnection);
    });
}

void BackgroundWork::cancel() {
    if (!busy_) return;
    progress_.cancelled_ = true;
    cancelButton_.setEnabled(false);
    bar_.setFormat(QStringLiteral("Cancelling: %1\u2026").arg(what_));
}

void BackgroundWork::cancelAndWait() {
    progress_.cancelled_ = true;
    if (worker_.joinable()) worker_.join();
}

// Waits in an event loop of its own, which sleeps until an event comes; a task that another
// task's result starts keeps it waiting.
bool BackgroundWork::waitForEnd(int milliseconds) {
    if (!busy_) return true;
    QEventLoop loop;
    connect(this, &BackgroundWork::busyChanged, &loop, [this, &loop] {
        // The result is handled after busyChanged: the loop ends once that has run.
        QTimer::singleShot(0, &loop, [this, &loop] {
            if (!busy_) loop.quit();
        });
    });
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return !busy_;
}

void BackgroundWork::showProgress() {
    const qint64 total = progress_.total_;
    if (progress_.cancelled_) return;
    if (total <= 0) {
        bar_.setRange(0, 0);  // an amount not known: the bar shows that work goes on
        bar_.setFormat(what_ + u'\u2026');
        return;
    }
    // The bar counts in int; a count beyond it is shown in proportion.
    const qint64 scale = total > INT_MAX ? total / INT_MAX + 1 : 1;
    bar_.setRange(0, int(total / scale));
    bar_.setValue(int(qMin(progress_.done_.load(), total) / scale));
    bar_.setFormat(what_ + QStringLiteral(": ") + format_);
}

void BackgroundWork::finish(std::function<void()> done, std::exception_ptr failure) {
    poll_.stop();
    bar_.hide();
    cancelButton_.hide();
    busy_ = false;
    emit busyChanged(false);
    runner_.run([&] {
        try {
            if (failure) std::rethrow_exception(failure);
            if (done) done();
        } catch (const Cancelled&) {
            emit cancelled(what_);
        }
    });
}

}  // namespace zephrane
