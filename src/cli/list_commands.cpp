#include "cli/commands.h"
#include "cli/output.h"
#include "core/error.h"
#include "lists/list_import.h"

#include <QFileInfo>

namespace zephrane::batch {
namespace {

// "Reading page.html: 52.1 of 107.3 MB, 1234 emoji", over the line before.
void showProgress(std::FILE* stream, const ImportOptions& options,
                  const lists::ImportProgress& progress) {
    constexpr double megabyte = 1024.0 * 1024.0;
    std::fprintf(
        stream, "\rReading %s: %.1f of %.1f MB, %lld emoji   ",
        // Escaped as the summary's names are: a name's control characters would
        // move the terminal's cursor.
        quoted(QFileInfo(options.lists.value(progress.list)).fileName()).toUtf8().constData(),
        double(progress.bytesRead) / megabyte, double(progress.bytes) / megabyte,
        static_cast<long long>(progress.rows));
    std::fflush(stream);
}

}  // namespace

void importLists(const ImportOptions& options, const Output& output) {
    lists::ImportRequest request;
    request.lists = options.lists;
    request.out = options.out;
    std::FILE* progress = options.quiet ? nullptr : output.progress;
    if (progress) {
        request.progress = [&](const lists::ImportProgress& now) {
            showProgress(progress, options, now);
        };
    }
    // Whatever ends the run, the progress line is ended first.
    struct EndLine {
        std::FILE* stream;
        ~EndLine() {
            if (stream) std::fputc('\n', stream);
        }
    };
    std::optional<lists::ImportSummary> summary;
    {
        const EndLine endLine{progress};
        summary = lists::importLists(request);
    }
    if (options.quiet || !summary) return;
    for (const QString& line : lists::importSummaryLines(*summary))
        printLine(output.warnings, line);
}

}  // namespace zephrane::batch
