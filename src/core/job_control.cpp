/*
 * Passes a job's progress to its progressed() hook at a limited pace, and keeps track of which job
 * the calling thread runs. Both report() forms end in tell(), which stores the numbers under the
 * mutex and decides whether to pass them on. JobScope swaps the thread-local pointer that
 * current() reads.
 */
#include "core/job_control.h"

#include "core/error.h"

#include <chrono>

namespace zephrane {
namespace {

using Clock = std::chrono::steady_clock;
// A bar or a terminal line moves smoothly at this pace; more would only cost the job.
constexpr auto tellInterval = std::chrono::milliseconds(100);

qint64 now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// The job of a thread that runs none: never stopped, telling nobody.
JobControl& noJob() {
    static JobControl none;
    return none;
}

thread_local JobControl* currentJob = nullptr;

}  // namespace

void JobControl::stopIfRequested() const {
    if (stopRequested()) throw Cancelled();
}

bool JobControl::reportDue() const {
    return now() >= nextTell_.load(std::memory_order_relaxed);
}

void JobControl::report(qint64 done, qint64 total) {
    // Between tellings the numbers are dropped here without taking the lock, so progress() can lag
    // behind the loop; a last step such as 8 of 8 still goes through.
    if (reportDue() || (total > 0 && done >= total)) tell(done, total, nullptr);
}

void JobControl::report(qint64 done, qint64 total, const QString& stage) {
    tell(done, total, &stage);
}

void JobControl::tell(qint64 done, qint64 total, const QString* stage) {
    const std::lock_guard lock(mutex_);
    const bool newStage = stage && *stage != progress_.stage;
    if (newStage) progress_.stage = *stage;
    progress_.done = done;
    progress_.total = total;
    const qint64 at = now();
    const bool last = total > 0 && done >= total;
    // Checked again under the lock: two threads may both have found a report due, and the first
    // one here moves nextTell_ on by 100 ms, so the second only stores its numbers.
    if (!newStage && !last && at < nextTell_.load(std::memory_order_relaxed)) return;
    nextTell_.store(at + std::chrono::nanoseconds(tellInterval).count(), std::memory_order_relaxed);
    progressed(progress_);
}

JobProgress JobControl::progress() const {
    const std::lock_guard lock(mutex_);
    return progress_;
}

JobControl& JobControl::current() {
    return currentJob ? *currentJob : noJob();
}

JobScope::JobScope(JobControl& job) : previous_(currentJob) {
    currentJob = &job;
}

JobScope::~JobScope() {
    // Scopes nest, so each must end on the thread that made it, innermost first.
    currentJob = previous_;
}

}  // namespace zephrane
