#pragma once

#include <QString>

#include <cstdio>

namespace zephrane::batch {

struct Output;

// Writes a line of text to a stream.
void printLine(std::FILE* stream, const QString& line);

// Shows "<what> <done> of <total>" on the progress stream, when there is one.
void reportProgress(const Output& output, const char* what, qsizetype done, qsizetype total);

}  // namespace zephrane::batch
