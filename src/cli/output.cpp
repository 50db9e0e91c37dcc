/*
 * Writes results so that a loss raises an Error, and messages and progress so that a loss is
 * ignored. Streams may buffer, so a write that seems to succeed can still fail later;
 * finishResults has to follow the last result to catch that.
 */
#include "cli/output.h"

#include "cli/commands.h"
#include "core/error.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace zephrane::batch {
namespace {

[[noreturn]] void failWriting(std::FILE* stream, int failure) {
    // The number is 0 when only the stream's error flag, left by an earlier write, tells of the
    // failure.
    const QString reason =
        failure != 0 ? qt_error_string(failure) : QStringLiteral("The write failed");
    throw Error(QStringLiteral("Cannot write %1. %2")
                    .arg(stream == stdout ? QStringLiteral("the standard output")
                                          : QStringLiteral("the output"),
                         reason));
}

}  // namespace

void holdClosedStandardStreams() {
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        // The lowest free number is taken: the stream's own, as the lower ones are held.
        if (::fcntl(stream, F_GETFD) < 0 && errno == EBADF)
            ::open("/dev/null", stream == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    }
}

void printLine(std::FILE* stream, const QString& line) {
    std::fprintf(stream, "%s\n", line.toUtf8().constData());
}

void writeResult(std::FILE* stream, QByteArrayView bytes) {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, size_t(bytes.size()), stream) != size_t(bytes.size()))
        failWriting(stream, errno);
}

void printResultLine(std::FILE* stream, const QString& line) {
    writeResult(stream, (line + u'\n').toUtf8());
}

void finishResults(std::FILE* stream) {
    // Cleared so that a number left by an unrelated call is not given as the reason.
    errno = 0;
    if (std::fflush(stream) != 0 || std::ferror(stream)) failWriting(stream, errno);
}

void reportProgress(const Output& output, const char* what, qsizetype done, qsizetype total) {
    if (!output.progress) return;
    // The carriage return makes each report overwrite the one before; the line ends only when done
    // reaches total.
    std::fprintf(output.progress, "\r%s %lld of %lld", what, static_cast<long long>(done),
                 static_cast<long long>(total));
    if (done == total) std::fputc('\n', output.progress);
    std::fflush(output.progress);
}

}  // namespace zephrane::batch
