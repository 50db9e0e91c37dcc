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

// Batches of work handed over by one thread, which goes on with its own work (reading a page),
// and done on the pool's threads beside it (writing the page's pictures): each batch is done
// once, in any order, on any thread. At most `maxWaiting` (in the weight the batches are given)
// waits; past it the handing thread does the oldest batch itself, so that memory stays bounded
// without waiting on a thread that may not come. The handing thread's job is the batches' job.
// A failure ends the stream: the batches waiting are dropped, and add and finish rethrow the
// failure of the earliest batch handed over that failed; a job stopped rethrows Cancelled.
class BatchStream {
  public:
    BatchStream(qsizetype maxWaiting, int maxThreads);
    // Drops the batches waiting and waits for those in hand.
    ~BatchStream();
    BatchStream(const BatchStream&) = delete;
    BatchStream& operator=(const BatchStream&) = delete;

    // Hands a batch over. From the thread that made the stream only.
    void add(std::function<void()> batch, qsizetype weight);
    // Does what waits, waits for what is in hand, and rethrows the stream's failure.
    void finish();

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace zephrane
