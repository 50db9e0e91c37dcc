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

// A job of the window's: the library's long loops below stop and tell their progress through it
// (it is the job of the thread it runs on), and it hands steps of its result to the window's
// thread.
class TaskProgress : public JobControl {
  public:
    // Runs `step` on the window's thread, soon, unless the job was asked to stop by then.
    void deliver(std::function<void()> step);

  protected:
    void progressed(const JobProgress& progress) override;

  private:
    friend class BackgroundJob;
    void wake();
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
// undoes what it left, on the pool too (removing thousands of files takes a while); the job
// ends once that is done. One job at a time per BackgroundJob; it stops its job when destroyed.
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
    bool isRunning() const { return progress_ != nullptr || tidying_; }
    // The job's work has left the worker, and its result waits to be taken in on the window's
    // thread, once that handles its events.
    bool resultWaiting() const { return progress_ && watcher_.isFinished(); }
    void cancel();
    // Asks the job to stop and waits until its work has left the worker; nothing more of it is
    // delivered.
    void cancelAndWait();
    // While held, a job whose work ends is taken in only once released, so that a question
    // is answered against the window as it was when asked.
    void hold() { held_ = true; }
    void release();
    // The running job's progress, if one runs.
    const TaskProgress* progress() const { return progress_.get(); }

  signals:
    void progressed();

  private:
    void runSteps();
    void finish();
    // Runs a cancelled job's discard on the pool; the job ends when it is done.
    void tidy(std::function<void()> discard, Ending ending);
    void end(Ending ending);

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
    bool held_ = false;
    bool endWaiting_ = false;  // the work ended while held
    bool tidying_ = false;
    Ending tidied_;  // how the job that is being tidied ended
    QFutureWatcher<void> tidyWatcher_;
};

// The pool that runs the window's jobs: each holds a thread for as long as it runs. Work that a
// job splits over cores goes to the library's pool (core/parallel_work.h), so that a row's
// pictures never wait there behind a generation's checks.
QThreadPool& windowWorkPool();

}  // namespace zephrane
