#pragma once

#include "chart/chart_layout.h"
#include "chart/source_grid.h"
#include "pictures/picture.h"
#include "pictures/picture_folder.h"

#include <array>

namespace zephrane {

// A row as the preview shows it, taken from the grid: its number, its name and what its vendor
// cells name. Its pictures can then be decoded on any thread while the grid goes on changing.
struct PreviewRow {
    QString number;
    QString name;
    std::array<QString, chart::vendorCount> pictures;
};

PreviewRow previewRowOf(const SourceGrid& grid, int row);

// Where a row's pictures are shown: one picture box per vendor.
class PreviewTarget {
  public:
    virtual ~PreviewTarget() = default;
    // Box 0 to 6; `path` is the picture file's.
    virtual void showPicture(int box, const Picture& picture, const QString& path) = 0;
    virtual void showProblem(int box, const QString& problem) = 0;
};

// Decodes a row's pictures in vendor order, each given to the target as soon as it is decoded. A
// no-picture marker or an empty cell shows nothing. A picture that cannot be read or decoded
// marks its own box with the reason, and the other boxes are still drawn: the preview is for
// finding such pictures, a row at a time, so it never stops at the first.
void previewPictures(const PreviewRow& row, const PictureFolder& folder, PreviewTarget& target);

}  // namespace zephrane
