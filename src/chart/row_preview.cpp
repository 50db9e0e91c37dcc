/*
 * Copies one row's texts out of the grid, then decodes its pictures from that copy and hands each
 * result to the target, which keeps the slow part independent of the grid.
 */
#include "chart/row_preview.h"

#include "core/error.h"
#include "pictures/picture_formats.h"

namespace zephrane {

PreviewRow previewRowOf(const SourceGrid& grid, int row) {
    PreviewRow preview{grid.cell(chart::numberColumn, row), grid.cell(chart::nameColumn, row), {}};
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor)
        preview.pictures[size_t(vendor)] = grid.cell(chart::firstVendorColumn + vendor, row);
    return preview;
}

void previewPictures(const PreviewRow& row, const PictureFolder& folder, PreviewTarget& target) {
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
        const QString& name = row.pictures[size_t(vendor)];
        if (chart::isNoPictureMarker(name) || name.isEmpty()) continue;
        try {
            const QString path = folder.pathOf(name);
            // Skipped without a message, so the target hears nothing about this box.
            if (!namesPictureFile(path)) continue;
            target.showPicture(vendor, decodePicture(name, folder.read(name)), path);
        } catch (const std::exception& failure) {
            target.showProblem(vendor, messageOf(failure));
        }
    }
}

}  // namespace zephrane
