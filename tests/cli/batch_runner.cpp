/*
 * Starts the program as a child process, with optional limits on its data memory and its standard
 * output, and collects the exit code and both output streams once it has ended or been killed.
 */
#include "batch_runner.h"

#include <QProcess>

#include <sys/resource.h>
#include <unistd.h>

namespace zephrane::testing {

Run batch(const QStringList& arguments, const RunLimits& limits) {
    QProcess process;
    const rlim_t bytes = rlim_t(limits.dataBytes);
    const bool closeOut = limits.out == RunLimits::Out::Closed;
    // Runs in the child between fork and exec, so the test process keeps its own limit and
    // descriptors.
    process.setChildProcessModifier([bytes, closeOut] {
        if (bytes > 0) {
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_DATA, &limit);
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
        process.waitForFinished();
    }
    // A run that crashed or was killed has no exit code of its own and reports -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

}  // namespace zephrane::testing
