/*
 * Rebuilds the export set from a source grid, with one insert and post for each row that is not
 * marked as having no image. The vendor cell gives the name of the picture to read.
 */
#include "export/generation.h"

#include "platform/file_access/read_file.h"
#include "record_set/emoji_record_sets.h"
#include "source_table/picture_folder.h"

namespace zephrane {
namespace {

void fillRecord(RecordSet& set, const SourceGrid& grid, int row, const QString& pictureName,
                const QString& folderPrefix) {
    // The picture is read first, so when that throws the other three fields have not been set.
    set.setFieldBytes(imageField, readWholeFile(picturePath(folderPrefix, pictureName)));
    set.setFieldInteger(noField, row);
    set.setFieldText(codeField, grid.cellView(1, row));
    set.setFieldText(nameField, grid.cellView(9, row));
}

}  // namespace

void generateExportSet(RecordSet& exportSet, const SourceGrid& grid, int rowBound, int vendorColumn,
                       const QString& folderPrefix, const GenerationProgress& progress) {
    exportSet.createDataSet();
    exportSet.open();
    exportSet.emptyDataSet();
    // rowBound is exclusive: 4 gives rows 1, 2 and 3. Skipped rows are reported as progress too.
    for (int row = 1; row < rowBound; ++row) {
        if (progress) progress(row, rowBound);
        const QString pictureName = grid.cell(vendorColumn, row);
        if (pictureName == generationNoImageMarker) continue;
        exportSet.insert();
        try {
            fillRecord(exportSet, grid, row, pictureName, folderPrefix);
        } catch (...) {
            exportSet.post();
            throw;
        }
        exportSet.post();
    }
}

}  // namespace zephrane
