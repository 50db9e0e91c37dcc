/*
 * Keeps one current control per thread; each scope puts back the one before it, so nested scopes
 * must end in reverse order on their own thread.
 */
#include "core/job_control.h"

#include "core/error.h"

namespace zephrane {
namespace {

thread_local JobControl* currentControl = nullptr;

}  // namespace

JobScope::JobScope(JobControl* control) : previous_(currentControl) {
    currentControl = control;
}

JobScope::~JobScope() {
    currentControl = previous_;
}

JobControl* JobScope::current() {
    return currentControl;
}

void stopIfCancelled() {
    if (currentControl && currentControl->stopRequested()) throw Cancelled();
}

// Reports before checking for a stop, so a cancelled read still tells its last count.
void tellBytesRead(qint64 done, qint64 total) {
    if (!currentControl) return;
    currentControl->bytesRead(done, total);
    stopIfCancelled();
}

}  // namespace zephrane
