#pragma once

#include <QString>

#include <atomic>
#include <mutex>

namespace zephrane {

// How far a job is: `done` of `total` steps (a total of 0 leaves the amount unknown), and what
// it does now ("Reading page.html").
struct JobProgress {
    qint64 done = 0;
    qint64 total = 0;
    QString stage;
};

// What a job is asked and tells from inside its long loops, reads, decodes and writes: whether it
// is to stop, and how far it is. Every long loop of the library asks the current thread's job
// (current()), which a JobScope installs for the thread a job runs on; the parallel loop installs
// it on the threads that help. A thread without one runs a job that is never stopped and tells
// nobody. Any thread may report; what is reported is told onward a few times a second at most,
// here, so that no loop keeps a clock of its own.
class JobControl {
  public:
    JobControl() = default;
    virtual ~JobControl() = default;
    JobControl(const JobControl&) = delete;
    JobControl& operator=(const JobControl&) = delete;

    bool stopRequested() const { return stop_.load(std::memory_order_relaxed); }
    // From any thread.
    void requestStop() { stop_.store(true, std::memory_order_relaxed); }
    // Throws Cancelled when the job is to stop.
    void stopIfRequested() const;

    // `done` of `total` steps.
    void report(qint64 done, qint64 total);
    // The same with what the job now does, told at once when it changed.
    void report(qint64 done, qint64 total, const QString& stage);
    // Whether a report now would be told onward: for a caller whose stage takes work to make.
    bool reportDue() const;
    JobProgress progress() const;

    // The current thread's job.
    static JobControl& current();

  protected:
    // Told on the reporting thread, one report at a time and under the job's lock (so it must
    // not ask for progress()): at the first report, when the stage changed, at the last step,
    // and otherwise at most every tellInterval.
    virtual void progressed(const JobProgress& progress) { (void)progress; }

  private:
    void tell(qint64 done, qint64 total, const QString* stage);

    std::atomic<bool> stop_ = false;
    std::atomic<qint64> nextTell_ = 0;  // a steady clock's nanoseconds
    mutable std::mutex mutex_;          // orders the tellings, and guards the progress
    JobProgress progress_;
};

// Makes a job the current thread's for as long as it lives.
class JobScope {
  public:
    explicit JobScope(JobControl& job);
    ~JobScope();
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

  private:
    JobControl* previous_;
};

}  // namespace zephrane
