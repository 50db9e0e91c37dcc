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

struct OrderedWork::State {
    enum class Stage { Waiting, InHand, Done };
    struct Piece {
        std::function<void()> work;
        std::function<void()> then;
        qsizetype weight = 0;
        Stage stage = Stage::Waiting;
        std::exception_ptr failure;
    };

    // Does a piece's work on the calling thread; a failure ends the stream.
    void run(Piece& piece) {
        std::exception_ptr failure;
        try {
            job->stopIfRequested();
            piece.work();
        } catch (...) {
            failure = std::current_exception();
        }
        piece.work = nullptr;  // what it held goes here, on the thread that did it
        const std::lock_guard lock(mutex);
        piece.stage = Stage::Done;
        piece.failure = failure;
        if (failure) {
            ended = true;
            waiting.clear();
        }
        pieceDone.notify_all();
    }

    // A thread of the pool: it does pieces while any wait, then leaves.
    void help() {
        const JobScope scope(*job);
        std::unique_lock lock(mutex);
        while (!closed && !ended && !waiting.empty()) {
            Piece* piece = waiting.front();
            waiting.pop_front();
            piece->stage = Stage::InHand;
            ++inHand;
            lock.unlock();
            run(*piece);
            lock.lock();
            --inHand;
        }
        --helpers;
        pieceDone.notify_all();
    }

    qsizetype maxPending = 0;
    int maxThreads = 0;
    JobControl* job = nullptr;
    std::mutex mutex;
    std::condition_variable pieceDone;
    // In the order handed over, until taken back; a deque keeps each piece where it is.
    std::deque<Piece> pieces;
    std::deque<Piece*> waiting;  // not yet started, in order
    qsizetype pendingWeight = 0;
    int helpers = 0;  // started on the pool, and not yet left
    int inHand = 0;   // pieces being done by the pool's threads
    bool closed = false;
    bool ended = false;
};

OrderedWork::OrderedWork(qsizetype maxPending, int maxThreads) : state_(std::make_shared<State>()) {
    state_->maxPending = maxPending;
    state_->maxThreads = std::clamp(maxThreads, 1, usableCores());
    state_->job = &JobControl::current();
}

OrderedWork::~OrderedWork() {
    std::unique_lock lock(state_->mutex);
    state_->closed = true;
    state_->waiting.clear();
    state_->pieceDone.wait(lock, [&] { return state_->inHand == 0; });
}

void OrderedWork::add(std::function<void()> work, std::function<void()> then, qsizetype weight) {
    State& state = *state_;
    {
        std::unique_lock lock(state.mutex);
        state.pieces.push_back(
            {std::move(work), std::move(then), weight, State::Stage::Waiting, {}});
        state.pendingWeight += weight;
        if (!state.ended) state.waiting.push_back(&state.pieces.back());
        if (state.helpers < state.maxThreads) {
            ++state.helpers;
            startOnPool(workPool(), [shared = state_] { shared->help(); });
        }
    }
    for (;;) {
        {
            const std::lock_guard lock(state.mutex);
            const bool over = state.pendingWeight > state.maxPending;
            const bool oldestDone =
                !state.pieces.empty() && state.pieces.front().stage == State::Stage::Done;
            if (state.pieces.empty() || (!over && !oldestDone && !state.ended)) return;
        }
        takeOldest();
    }
}

void OrderedWork::finish() {
    for (;;) {
        {
            const std::lock_guard lock(state_->mutex);
            if (state_->pieces.empty()) return;
        }
        takeOldest();
    }
}

void OrderedWork::takeOldest() {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    State::Piece& oldest = state.pieces.front();
    if (oldest.stage == State::Stage::Waiting && !state.ended) {
        // Not started by any thread: it is the first waiting, done here.
        state.waiting.pop_front();
        oldest.stage = State::Stage::InHand;
        lock.unlock();
        state.run(oldest);
        lock.lock();
    }
    state.pieceDone.wait(lock, [&] {
        return oldest.stage == State::Stage::Done || oldest.stage == State::Stage::Waiting;
    });
    if (oldest.failure || oldest.stage == State::Stage::Waiting) {
        // A failure ends the stream once the pieces in hand are done, when it can no longer
        // change; a piece dropped after it is never reached, as the failure comes first.
        state.pieceDone.wait(lock, [&] { return state.inHand == 0; });
        const std::exception_ptr failure = oldest.failure;
        if (failure) std::rethrow_exception(failure);
    }
    std::function<void()> then = std::move(oldest.then);
    state.pendingWeight -= oldest.weight;
    state.pieces.pop_front();
    lock.unlock();
    if (then) then();
}

}  // namespace zephrane
