#pragma once

#include "core/job_control.h"

#include <QByteArrayView>
#include <QString>

#include <cstdio>

namespace zephrane::batch {

struct Output;

// A standard stream that was closed when the program started (">&-") is held by /dev/null
// opened the other way round: no file the program opens takes its number, and every use of it
// fails as on a closed stream.
void holdClosedStandardStreams();

// Writes a line of text to a stream as well as it can: for warnings and progress, whose loss
// fails nothing.
void printLine(std::FILE* stream, const QString& line);

// Writes results to a stream. A write that fails (a full disk, a closed stream) fails with an
// Error that says why, so that a result that was lost never passes for one that was given.
void writeResult(std::FILE* stream, QByteArrayView bytes);
void printResultLine(std::FILE* stream, const QString& line);
// Writes out what the stream holds back; fails as writeResult does.
void finishResults(std::FILE* stream);

// A command's job, whose progress shows on a terminal's line, "<what it does>: 48%", each time
// over the one before; the line is ended when the job ends, however it ends. Nothing shows
// without a stream.
class TerminalProgress : public JobControl {
  public:
    explicit TerminalProgress(std::FILE* stream) : stream_(stream) {}
    ~TerminalProgress() override;

  protected:
    void progressed(const JobProgress& progress) override;

  private:
    std::FILE* stream_;
    bool shown_ = false;
};

}  // namespace zephrane::batch
