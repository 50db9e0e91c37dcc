#include "cli/output.h"

#include "cli/commands.h"

namespace zephrane::batch {

void reportProgress(const Output& output, const char* what, qsizetype done, qsizetype total) {
    if (!output.progress) return;
    std::fprintf(output.progress, "\r%s %lld of %lld", what, static_cast<long long>(done),
                 static_cast<long long>(total));
    if (done == total) std::fputc('\n', output.progress);
    std::fflush(output.progress);
}

void printLine(std::FILE* stream, const QString& line) {
    std::fprintf(stream, "%s\n", line.toUtf8().constData());
}

}  // namespace zephrane::batch
