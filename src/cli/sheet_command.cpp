#include "cli/commands.h"
#include "cli/output.h"
#include "core/emoji_fields.h"
#include "core/pending_file.h"
#include "packet/packet_file.h"

#include <QFileInfo>

#include <optional>

namespace zephrane::batch {

void sheet(const SheetCommandOptions& options, const Output& output) {
    // The file says how many records it holds before the first one comes, so the sheet is laid
    // out, and refused when it would not fit, before anything is drawn.
    std::optional<SheetDrawing> drawing;
    qsizetype position = 0;
    {
        TerminalProgress progress(options.quiet ? nullptr : output.progress);
        const JobScope scope(progress);
        forEachRecord(makeViewerSet(), options.file, [&](const Record& record, qsizetype count) {
            if (!drawing) drawing.emplace(layOutSheet(count, options.sheet), options.sheet.size);
            drawing->add(record);
            progress.report(++position, count, QStringLiteral("Drawing the sheet"));
        });
        // A file without records has no sheet: laying one out fails, saying so.
        if (!drawing) drawing.emplace(layOutSheet(0, options.sheet), options.sheet.size);
        drawing->finish();
    }
    std::vector<PendingFile> files;
    files.emplace_back(options.out, drawing->png());
    files.emplace_back(options.index, drawing->index(QFileInfo(options.out).fileName()));
    commitTogether(files);
    if (options.quiet) return;
    const SheetLayout& layout = drawing->layout();
    printLine(output.warnings,
              QStringLiteral("Sheet of %1 records in %2 \u00D7 %3 cells of %4 pixels: %5 \u00D7 %6 "
                             "pixels")
                  .arg(counted(layout.count))
                  .arg(layout.columns)
                  .arg(layout.rows)
                  .arg(layout.cell)
                  .arg(counted(layout.width()), counted(layout.height())));
}

}  // namespace zephrane::batch
