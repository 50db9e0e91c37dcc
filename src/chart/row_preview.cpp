#include "chart/row_preview.h"

#include "chart/chart_layout.h"
#include "core/error.h"
#include "pictures/picture_formats.h"

namespace zephrane {

void previewRow(const SourceGrid& grid, int row, const PictureFolder& folder,
                PreviewTarget& target) {
    target.showNumber(grid.cell(chart::numberColumn, row));
    target.showName(grid.cell(chart::nameColumn, row));
    target.clearPictures();
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
        const QString name = grid.cell(chart::firstVendorColumn + vendor, row);
        if (chart::isNoPictureMarker(name) || name.isEmpty()) continue;
        try {
            const QString path = folder.pathOf(name);
            if (!namesPictureFile(path)) continue;
            target.showPicture(vendor, decodePicture(name, folder.read(name)), path);
        } catch (const std::exception& failure) {
            target.showProblem(vendor, messageOf(failure));
        }
    }
}

}  // namespace zephrane
