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
    virtual void showPicture(int box, const Picture& picture) = 0;  // box 0 to 6
};

// Shows a row: number and name, then every vendor picture in column order after clearing all
// boxes. A no-picture marker or an empty cell shows nothing. The first picture that fails to
// load ends the preview; earlier boxes keep theirs.
void previewRow(const SourceGrid& grid, int row, const PictureFolder& folder,
                PreviewTarget& target);

}  // namespace zephrane
