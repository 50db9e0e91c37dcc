#include "chart/chart_layout.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/error.h"
#include "lists/list_import.h"

#include <QFileInfo>

namespace zephrane::batch {
namespace {

// "Reading page.html: 52.1 of 107.3 MB, 1234 emoji; Goog font 1234 rows", over the line before.
void showProgress(std::FILE* stream, const ImportOptions& options,
                  const lists::ImportProgress& progress) {
    constexpr double megabyte = 1024.0 * 1024.0;
    QString fonts;
    for (size_t font = 0; font < progress.fontRows.size(); ++font) {
        fonts += QStringLiteral("; %1 font %2 rows")
                     .arg(chart::vendorName(options.fonts[font].vendor).toString())
                     .arg(counted(progress.fontRows[font]));
    }
    std::fprintf(
        stream, "\rReading %s: %.1f of %.1f MB, %lld emoji%s   ",
        // Escaped as the summary's names are: a name's control characters would
        // move the terminal's cursor.
        quoted(QFileInfo(options.lists.value(progress.list)).fileName()).toUtf8().constData(),
        double(progress.bytesRead) / megabyte, double(progress.bytes) / megabyte,
        static_cast<long long>(progress.rows), fonts.toUtf8().constData());
    std::fflush(stream);
}

}  // namespace

void importLists(const ImportOptions& options, const Output& output) {
    lists::ImportRequest request;
    request.lists = options.lists;
    request.out = options.out;
    request.fonts = options.fonts;
    request.fontSize = options.fontSize;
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
