/*
 * Shows one grid row in a preview target: number, name and the vendor columns' pictures.
 */
#include "source_table/row_preview.h"

#include "platform/picture/picture_file.h"
#include "source_table/picture_folder.h"

namespace zephrane {

void previewRow(const SourceGrid& grid, int row, const QString& prefix, PreviewTarget& target) {
    target.showNumber(grid.cell(0, row));
    target.showName(grid.cell(9, row));
    // Has to come first: a column with the marker or an unloadable picture shows nothing and would
    // keep the earlier row's.
    target.clearPictures();
    for (int column = firstVendorColumn; column <= lastVendorColumn; ++column) {
        const QString name = grid.cell(column, row);
        if (name == previewNoImageMarker) continue;
        if (std::optional<Picture> picture = loadPictureFile(picturePath(prefix, name)))
            target.showPicture(column - firstVendorColumn, *picture);
    }
}

}  // namespace zephrane
