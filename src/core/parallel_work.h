#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class QThreadPool;

namespace zephrane {

// Work split over cores, below the window, runs here: on one pool of as many threads as the
// cores the process may run on (its CPU affinity, read once), through the parallel loop or the
// batch stream below. Both take part in the work on the calling thread, and wait only for work
// that a thread of the pool has in hand: were the system to start no thread at all, the work
// would still be done, on the calling thread, never wait for ever.

// The cores the process may run on, at least 1.
int usableCores();

// Starts a task on a pool. What the task holds was made on the starting thread: the hand-over is
// told to ThreadSanitizer, which cannot see the locks inside Qt's pool.
void startOnPool(QThreadPool& pool, std::function<void()> task);

// Runs body(index) for every index from 0 to count - 1, each once, on the calling thread and the
// pool's threads beside it; returns when every index is done. The calling thread's job is the
// helpers' job too: its stop ends the loop. The first failure ends the loop too, and the one
// rethrown is that of the lowest index that failed, as a loop on one thread would fail; a job
// stopped rethrows Cancelled.
void parallelFor(qsizetype count, const std::function<void(qsizetype index)>& body);

// Pieces of work handed over in order by one thread, which goes on with its own work (reading a
// page), done on the pool's threads beside it (drawing a row's glyphs, writing its pictures), and
// taken back by the handing thread in the order handed over: each piece's `then` runs there, in
// that order, once its work is done, so that what must keep an order (the chart's lines, the
// problems told) keeps it while the work itself is shared out. At most `maxPending` of weight is
// handed over and not yet taken back; past it the handing thread takes back the oldest piece,
// doing its work itself when no thread has started it, so that memory stays bounded without
// waiting on a thread that may not come. The handing thread's job is the pieces' job. A piece
// that fails ends the stream: the pieces after it are dropped, and add and finish rethrow the
// failure of the earliest piece that failed; a job stopped rethrows Cancelled.
class OrderedWork {
  public:
    OrderedWork(qsizetype maxPending, int maxThreads);
    // Drops the pieces not started and waits for those in hand.
    ~OrderedWork();
    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    // Hands a piece over; may take back earlier ones. From the thread that made the stream only.
    void add(std::function<void()> work, std::function<void()> then, qsizetype weight);
    // Does and takes back every piece left.
    void finish();

  private:
    struct State;
    std::shared_ptr<State> state_;
    // Takes back the oldest piece: done here when no thread has it, awaited when one has.
    void takeOldest();
};

}  // namespace zephrane
