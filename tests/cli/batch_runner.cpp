/*
 * Starts the ZEPHRANE_BATCH program as a child process and hands back its exit code and what it
 * printed. Memory, cores and a closed output are set inside the child just before the program
 * starts, so the test process keeps its own. Input is then written, the run awaited and, past the
 * time limit, killed before the output is read.
 */
#include "batch_runner.h"

#include <QProcess>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zephrane::testing {

Run batch(const QStringList& arguments, const RunLimits& limits) {
    QProcess process;
    const rlim_t bytes = rlim_t(limits.dataBytes);
    const bool closeOut = limits.out == RunLimits::Out::Closed;
    const bool oneCore = limits.oneCore;
    process.setChildProcessModifier([bytes, closeOut, oneCore] {
        if (bytes > 0) {
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_DATA, &limit);
        }
        cpu_set_t cores;
        if (oneCore && sched_getaffinity(0, sizeof cores, &cores) == 0) {
            int first = 0;
            // The mask of a successful call holds at least one core, so the search ends: from
            // cores 2 and 3 it picks 2.
            while (!CPU_ISSET(first, &cores))
                ++first;
            CPU_ZERO(&cores);
            CPU_SET(first, &cores);
            sched_setaffinity(0, sizeof cores, &cores);
        }
        if (closeOut) ::close(STDOUT_FILENO);
    });
    if (limits.out == RunLimits::Out::Full)
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(ZEPHRANE_BATCH), arguments);
    if (!limits.input.isEmpty()) {
        process.write(limits.input);
        process.closeWriteChannel();
    }
    Run run;
    run.finished = process.waitForFinished(limits.seconds * 1000);
    if (!run.finished) {
        process.kill();
        // Without this second wait the killed child's exit status and last output might not be in
        // yet.
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

}  // namespace zephrane::testing
