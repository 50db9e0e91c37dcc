#pragma once

#include "chart/source_grid.h"
#include "pictures/picture.h"
#include "pictures/picture_folder.h"

namespace zephrane {

// Where a previewed row is shown: its number, its name and one picture box per vendor.
class PreviewTarget {
  public:
    virtual ~PreviewTarget() = default;
    virtual void showNumber(const QString& number) = 0;
    virtual void showName(const QString& name) = 0;
    virtual void clearPictures() = 0;
    // Box 0 to 6; `path` is the picture file's.
    virtual void showPicture(int box, const Picture& picture, const QString& path) = 0;
    virtual void showProblem(int box, const QString& problem) = 0;
};

// Shows a row: number and name, then every vendor picture in column order after clearing all
// boxes. A no-picture marker or an empty cell shows nothing. A picture that cannot be read or
// decoded marks its own box with the reason, and the other boxes are still drawn: the preview is
// for finding such pictures, a row at a time, so it never stops at the first.
void previewRow(const SourceGrid& grid, int row, const PictureFolder& folder,
                PreviewTarget& target);

}  // namespace zephrane
