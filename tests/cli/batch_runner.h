#pragma once

#include <QByteArray>
#include <QStringList>

namespace zephrane::testing {

// What a run of zephrane-batch gave.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool finished = false;  // false: it was still running at the time limit and was killed
};

struct RunLimits {
    int seconds = 120;
    QByteArray input;      // given on standard input, through a pipe, when not empty
    qint64 dataBytes = 0;  // a limit on the program's data memory, when above 0
    bool oneCore = false;  // the program may run on one of the cores this one may run on
    // Where standard output goes: read back, a device that is always full, or nowhere (closed).
    enum class Out { Captured, Full, Closed } out = Out::Captured;
};

// Runs zephrane-batch as a user runs it.
Run batch(const QStringList& arguments, const RunLimits& limits = {});

}  // namespace zephrane::testing
