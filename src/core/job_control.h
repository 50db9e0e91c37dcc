#pragma once

#include <QtGlobal>

namespace zephrane {

// What the job that runs on a thread is asked and told from deep inside its long reads, decodes
// and writes: whether it is to stop, and how far a long read has come. A job installs its
// control on the thread it runs on (and on every helper thread it starts) with a JobScope;
// a thread without one is never stopped and tells nobody.
class JobControl {
  public:
    virtual ~JobControl() = default;
    virtual bool stopRequested() const = 0;
    // `done` of `total` bytes of a file being read.
    virtual void bytesRead(qint64 done, qint64 total) = 0;
};

// Makes a control the current thread's for as long as it lives.
class JobScope {
  public:
    explicit JobScope(JobControl* control);
    ~JobScope();
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

    // The current thread's control, if any.
    static JobControl* current();

  private:
    JobControl* previous_;
};

// Throws Cancelled when the current thread's job is to stop.
void stopIfCancelled();

// Tells the current thread's job how far a read has come, and stops it when it is to stop.
void tellBytesRead(qint64 done, qint64 total);

}  // namespace zephrane
