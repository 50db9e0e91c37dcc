#include "core/parallel_work.h"

#include "core/error.h"
#include "core/job_control.h"

#include <QThreadPool>

#include <sched.h>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>

#if defined(__SANITIZE_THREAD__)
#define ZEPHRANE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZEPHRANE_THREAD_SANITIZER 1
#endif
#endif
#ifdef ZEPHRANE_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace zephrane {
namespace {

// The pool that work split over cores runs on: one thread a usable core, set once.
QThreadPool& workPool() {
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(usableCores());
        return true;
    }();
    (void)sized;
    return pool;
}

#ifdef ZEPHRANE_THREAD_SANITIZER
// Every task started happens before it runs: the one address both ends name.
char handOverMark;
#endif

void taskHandedOver() {
#ifdef ZEPHRANE_THREAD_SANITIZER
    __tsan_release(&handOverMark);
#endif
}

void taskTaken() {
#ifdef ZEPHRANE_THREAD_SANITIZER
    __tsan_acquire(&handOverMark);
#endif
}

// The failure of the lowest index or batch of those that failed.
struct Failure {
    qsizetype at = std::numeric_limits<qsizetype>::max();
    std::exception_ptr failure;

    void keep(qsizetype index, std::exception_ptr thrown) {
        if (index >= at) return;
        at = index;
        failure = std::move(thrown);
    }
};

// One parallel loop, shared by its caller and its helpers; a helper that starts only after the
// loop ended finds it closed and leaves.
struct Loop {
    Loop(qsizetype indexes, const std::function<void(qsizetype)>& work)
        : count(indexes), body(&work), job(&JobControl::current()) {}

    void work() {
        const JobScope scope(*job);
        while (!ended.load(std::memory_order_relaxed)) {
            const qsizetype index = next.fetch_add(1, std::memory_order_relaxed);
            if (index >= count) return;
            try {
                job->stopIfRequested();
                (*body)(index);
            } catch (...) {
                const std::lock_guard lock(mutex);
                failure.keep(index, std::current_exception());
                ended.store(true, std::memory_order_relaxed);
                return;
            }
        }
    }

    void help() {
        {
            const std::lock_guard lock(mutex);
            if (closed) return;
            ++helping;
        }
        work();
        const std::lock_guard lock(mutex);
        --helping;
        helped.notify_all();
    }

    const qsizetype count;
    const std::function<void(qsizetype)>* body;  // valid until the loop is closed
    JobControl* job;
    std::atomic<qsizetype> next = 0;
    std::atomic<bool> ended = false;
    std::mutex mutex;
    std::condition_variable helped;
    int helping = 0;
    bool closed = false;
    Failure failure;
};

}  // namespace

int usableCores() {
    static const int cores = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        return ::sched_getaffinity(0, sizeof set, &set) == 0 ? qMax(1, CPU_COUNT(&set)) : 1;
    }();
    return cores;
}

void startOnPool(QThreadPool& pool, std::function<void()> task) {
    std::function<void()> taken = [task = std::move(task)] {
        taskTaken();
        task();
    };
    taskHandedOver();  // once all the task holds is written
    pool.start(std::move(taken));
}

void parallelFor(qsizetype count, const std::function<void(qsizetype index)>& body) {
    if (count <= 0) return;
    auto loop = std::make_shared<Loop>(count, body);
    const qsizetype helpers = qMin<qsizetype>(usableCores() - 1, count - 1);
    for (qsizetype helper = 0; helper < helpers; ++helper)
        startOnPool(workPool(), [loop] { loop->help(); });
    loop->work();
    std::unique_lock lock(loop->mutex);
    loop->closed = true;
    loop->helped.wait(lock, [&] { return loop->helping == 0; });
    if (loop->failure.failure) std::rethrow_exception(loop->failure.failure);
}

struct BatchStream::State {
    struct Batch {
        qsizetype number = 0;
        qsizetype weight = 0;
        std::function<void()> work;
    };

    // Does a batch on the calling thread; a failure ends the stream.
    void run(Batch& batch) {
        try {
            job->stopIfRequested();
            batch.work();
        } catch (...) {
            const std::lock_guard lock(mutex);
            failure.keep(batch.number, std::current_exception());
            ended = true;
            waiting.clear();
            waitingWeight = 0;
        }
        batch.work = nullptr;  // what it held goes here, on the thread that did it
    }

    // A thread of the pool: it does batches while there are any, then leaves.
    void help() {
        const JobScope scope(*job);
        std::unique_lock lock(mutex);
        for (;;) {
            if (closed || ended || waiting.empty()) {
                --helpers;
                inHandDone.notify_all();
                return;
            }
            Batch batch = take();
            ++inHand;
            lock.unlock();
            run(batch);
            lock.lock();
            --inHand;
            inHandDone.notify_all();
        }
    }

    Batch take() {
        Batch batch = std::move(waiting.front());
        waiting.pop_front();
        waitingWeight -= batch.weight;
        return batch;
    }

    // Rethrows the failure once the batches in hand are done, when it can no longer change.
    void rethrowFailure(std::unique_lock<std::mutex>& lock) {
        inHandDone.wait(lock, [&] { return inHand == 0; });
        if (failure.failure) std::rethrow_exception(failure.failure);
    }

    qsizetype maxWaiting = 0;
    int maxThreads = 0;
    JobControl* job = nullptr;
    std::mutex mutex;
    std::condition_variable inHandDone;
    std::deque<Batch> waiting;
    qsizetype waitingWeight = 0;
    qsizetype handedOver = 0;
    int helpers = 0;  // started on the pool, and not yet left
    int inHand = 0;   // batches being done by the pool's threads
    bool closed = false;
    bool ended = false;
    Failure failure;
};

BatchStream::BatchStream(qsizetype maxWaiting, int maxThreads) : state_(std::make_shared<State>()) {
    state_->maxWaiting = maxWaiting;
    state_->maxThreads = std::clamp(maxThreads, 1, usableCores());
    state_->job = &JobControl::current();
}

BatchStream::~BatchStream() {
    std::unique_lock lock(state_->mutex);
    state_->closed = true;
    state_->waiting.clear();
    state_->inHandDone.wait(lock, [&] { return state_->inHand == 0; });
}

void BatchStream::add(std::function<void()> batch, qsizetype weight) {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    if (state.ended) state.rethrowFailure(lock);
    state.waiting.push_back({state.handedOver++, weight, std::move(batch)});
    state.waitingWeight += weight;
    if (state.helpers < state.maxThreads) {
        ++state.helpers;
        startOnPool(workPool(), [shared = state_] { shared->help(); });
    }
    while (state.waitingWeight > state.maxWaiting && !state.waiting.empty()) {
        State::Batch oldest = state.take();
        lock.unlock();
        state.run(oldest);
        lock.lock();
    }
    if (state.ended) state.rethrowFailure(lock);
}

void BatchStream::finish() {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    while (!state.waiting.empty()) {
        State::Batch batch = state.take();
        lock.unlock();
        state.run(batch);
        lock.lock();
    }
    state.rethrowFailure(lock);
}

}  // namespace zephrane
