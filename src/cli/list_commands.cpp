/*
 * Runs the import command: turns its options into one request, has lists::importLists carry it out
 * under a progress display, then prints the summary lines on `warnings` unless quiet.
 */
#include "cli/commands.h"
#include "cli/output.h"
#include "core/error.h"
#include "lists/list_import.h"

#include <optional>

namespace zephrane::batch {

void importLists(const ImportOptions& options, const Output& output) {
    lists::ImportRequest request;
    request.lists = options.lists;
    request.out = options.out;
    request.fonts = options.fonts;
    request.fontSize = options.fontSize;
    request.svgSets = options.svgSets;
    // One number serves fonts and SVG files alike, 0 when --size was not given.
    request.svgSize = options.fontSize;
    std::optional<lists::ImportSummary> summary;
    {
        // The block ends the progress display before the summary is printed.
        TerminalProgress progress(options.quiet ? nullptr : output.progress);
        const JobScope scope(progress);
        summary = lists::importLists(request);
    }
    if (options.quiet) return;
    for (const QString& line : lists::importSummaryLines(*summary))
        printLine(output.warnings, line);
}

}  // namespace zephrane::batch
