#pragma once

#include "core/job_control.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThreadPool;

namespace zephrane {

// How a job on the worker tells its progress, learns that it is to stop, and hands steps of its
// result to the window's thread. Long reads, decodes and writes below check it through the
// thread's JobScope, so that Cancel stops them within a piece, a few rows or a record.
class TaskProgress : public JobControl {
  public:
    // `done` of `total` steps; a total of 0 leaves the amount unknown. From any thread.
    void report(qint64 done, qint64 total);
    // The bar follows the bytes read of a file, for a job that reads one long file.
    void followReads() { followsReads_ = true; }
    bool stopRequested() const override { return cancelled_; }
    void bytesRead(qint64 done, qint64 total) override;
    bool cancelRequested() const { return cancelled_; }
    // The flag itself, for work that takes one.
    const std::atomic<bool>* cancelFlag() const { return &cancelled_; }
    // Ends the task with nothing changed when it is to stop.
    void stopIfCancelled() const;
    // Runs `step` on the window's thread, soon, unless the job was cancelled by then.
    void deliver(std::function<void()> step);

    qint64 done() const { return done_; }
    qint64 total() const { return total_; }

  private:
    friend class BackgroundJob;
    std::atomic<qint64> done_ = 0;
    std::atomic<qint64> total_ = 0;
    std::atomic<bool> cancelled_ = false;
    std::atomic<bool> followsReads_ = false;
    std::atomic<int> ticks_ = 0;
    // Steps handed over and not yet run; the mutex orders them with the window's thread.
    std::mutex mutex_;
    std::vector<std::function<void()>> steps_;
    QPromise<void>* promise_ = nullptr;
};

// The one way the window runs work off its thread: each job runs on the window's own thread
// pool and tells its progress, takes Cancel and hands its result over through a QPromise that a
// QFutureWatcher follows on the window's thread. Whether a result counts is decided there: a job
// that was asked to stop before its result came to be adopted is cancelled, and its `discard`
// undoes what it left. One job at a time per BackgroundJob; it stops its job when destroyed.
class BackgroundJob : public QObject {
    Q_OBJECT

  public:
    // What a job's work gives: what is done with its result on the window's thread, and what
    // undoes what it left when it is not adopted after all.
    struct Outcome {
        std::function<void()> adopt;
        std::function<void()> discard;
    };
    using Work = std::function<Outcome(TaskProgress&)>;
    // How a job ended, on the window's thread: its adoption (null when cancelled or failed), or
    // its failure.
    struct Ending {
        std::function<void()> adopt;
        std::exception_ptr failure;
        bool cancelled = false;
    };
    using Ended = std::function<void(Ending)>;

    explicit BackgroundJob(QObject* parent = nullptr);
    ~BackgroundJob() override;

    // Starts a job, which must be the only one of this object; `ended` gets how it ended.
    void start(Work work, Ended ended);
    bool isRunning() const { return progress_ != nullptr; }
    void cancel();
    // Asks the job to stop and waits until its work has left the worker; nothing more of it is
    // delivered.
    void cancelAndWait();
    // The running job's progress, if one runs.
    const TaskProgress* progress() const { return progress_.get(); }

  signals:
    void progressed();

  private:
    void runSteps();
    void finish();

    // What the worker and the window's thread share of one job.
    struct Shared {
        std::mutex mutex;
        Work work;
        Outcome outcome;
        std::exception_ptr failure;
        QPromise<void> promise;
    };
    std::shared_ptr<TaskProgress> progress_;
    std::shared_ptr<Shared> shared_;
    Ended ended_;
    QFutureWatcher<void> watcher_;
};

// The pool that runs the window's jobs.
QThreadPool& windowWorkPool();

}  // namespace zephrane
