#include "gui/background_job.h"

#include "core/error.h"
#include "core/parallel_work.h"

#include <QThreadPool>

#include <utility>

namespace zephrane {

// A tick wakes the window's thread, which then reads the progress; Qt sends at most a few a
// second.
void TaskProgress::wake() {
    if (promise_) promise_->setProgressValue(++ticks_);
}

void TaskProgress::progressed(const JobProgress&) {
    wake();
}

void TaskProgress::deliver(std::function<void()> step) {
    {
        const std::lock_guard lock(mutex_);
        steps_.push_back(std::move(step));
    }
    wake();
}

QThreadPool& windowWorkPool() {
    // Each job at once on a thread of its own: the chart's long work and the viewer's, a row's
    // pictures, a record's, a picture at its own size, the viewer grid's thumbnails and a find.
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(7);
        return true;
    }();
    (void)sized;
    return pool;
}

BackgroundJob::BackgroundJob(QObject* parent) : QObject(parent) {
    connect(&watcher_, &QFutureWatcher<void>::progressValueChanged, this, [this] {
        runSteps();
        emit progressed();
    });
    connect(&watcher_, &QFutureWatcher<void>::finished, this, &BackgroundJob::finish);
    connect(&tidyWatcher_, &QFutureWatcher<void>::finished, this, [this] {
        if (!tidying_) return;  // ended already, through cancelAndWait
        tidying_ = false;
        end(std::move(tidied_));
    });
}

BackgroundJob::~BackgroundJob() {
    cancelAndWait();
}

void BackgroundJob::start(Work work, Ended ended) {
    if (isRunning()) throw Error(QStringLiteral("A job is running already"));
    progress_ = std::make_shared<TaskProgress>();
    shared_ = std::make_shared<Shared>();
    ended_ = std::move(ended);
    {
        // Handed over under the job's own lock, so that the worker sees it whole.
        const std::lock_guard lock(shared_->mutex);
        shared_->work = std::move(work);
        progress_->promise_ = &shared_->promise;
    }
    watcher_.setFuture(shared_->promise.future());
    startOnPool(windowWorkPool(), [shared = shared_, progress = progress_] {
        shared->promise.start();
        Work taken;
        {
            const std::lock_guard lock(shared->mutex);
            taken = std::move(shared->work);
        }
        Outcome outcome;
        std::exception_ptr failure;
        {
            const JobScope scope(*progress);
            try {
                outcome = taken(*progress);
            } catch (...) {
                failure = std::current_exception();
            }
            taken = nullptr;  // what it captured goes here, with the job's own data
        }
        {
            const std::lock_guard lock(shared->mutex);
            shared->outcome = std::move(outcome);
            shared->failure = failure;
        }
        shared->promise.finish();
    });
}

void BackgroundJob::cancel() {
    if (progress_) progress_->requestStop();
}

void BackgroundJob::cancelAndWait() {
    if (!isRunning()) return;
    cancel();
    endWaiting_ = false;
    if (progress_) {
        watcher_.waitForFinished();
        finish();
    }
    if (tidying_) {
        tidyWatcher_.waitForFinished();
        tidying_ = false;
        end(std::move(tidied_));
    }
}

void BackgroundJob::release() {
    held_ = false;
    if (std::exchange(endWaiting_, false)) finish();
}

void BackgroundJob::runSteps() {
    if (!progress_) return;
    std::vector<std::function<void()>> steps;
    {
        const std::lock_guard lock(progress_->mutex_);
        steps.swap(progress_->steps_);
    }
    for (const std::function<void()>& step : steps) {
        if (progress_ && !progress_->stopRequested()) step();
    }
}

// Decided here, on the window's thread: a Cancel that came before this moment wins over a
// result that came with it.
void BackgroundJob::finish() {
    if (!isRunning()) return;  // finished already, through cancelAndWait
    if (held_ && !progress_->stopRequested()) {
        endWaiting_ = true;
        return;
    }
    runSteps();
    Ending ending;
    Outcome outcome;
    {
        const std::lock_guard lock(shared_->mutex);
        outcome = std::move(shared_->outcome);
        ending.failure = shared_->failure;
    }
    ending.cancelled = progress_->stopRequested();
    if (ending.failure) {
        try {
            std::rethrow_exception(ending.failure);
        } catch (const Cancelled&) {
            ending.cancelled = true;
        } catch (...) {
        }
    }
    if (!ending.cancelled && !ending.failure) ending.adopt = std::move(outcome.adopt);
    ending.failure = ending.cancelled ? nullptr : ending.failure;
    progress_.reset();
    shared_.reset();
    if (ending.cancelled && outcome.discard) {
        tidy(std::move(outcome.discard), std::move(ending));
        return;
    }
    end(std::move(ending));
}

void BackgroundJob::tidy(std::function<void()> discard, Ending ending) {
    tidying_ = true;
    tidied_ = std::move(ending);
    auto promise = std::make_shared<QPromise<void>>();
    tidyWatcher_.setFuture(promise->future());
    promise->start();
    startOnPool(windowWorkPool(), [promise, discard = std::move(discard)]() mutable {
        discard();
        discard = nullptr;
        promise->finish();
    });
}

void BackgroundJob::end(Ending ending) {
    Ended ended = std::move(ended_);
    if (ended) ended(std::move(ending));
}

}  // namespace zephrane
