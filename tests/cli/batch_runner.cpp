#include "batch_runner.h"

#include <QProcess>

#include <sys/resource.h>

namespace zephrane::testing {

Run batch(const QStringList& arguments, const RunLimits& limits) {
    QProcess process;
    if (limits.dataBytes > 0) {
        const rlim_t bytes = rlim_t(limits.dataBytes);
        process.setChildProcessModifier([bytes] {
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_DATA, &limit);
        });
    }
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
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

}  // namespace zephrane::testing
