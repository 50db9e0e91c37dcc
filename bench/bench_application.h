#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

namespace zephrane::bench {

// Runs the benchmarks of a program whose work takes part in a window: in an application, on
// the offscreen platform unless told otherwise.
inline int runInApplication(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace zephrane::bench
