#pragma once

#include "chart/source_grid.h"

namespace zephrane {

// The picture file name for a number: "image" and the number with at least three digits, ".png".
QString pictureFileName(int number);

// The number that follows `number`; 11186 and 11535 are never used.
int nextPictureNumber(int number);

// Names a chart's empty cells as "4. Markup empty cells" does: walked row by row and, within a
// row, left to right over every column, each empty cell takes the next numbered picture name,
// counting from 1.
class Markup {
  public:
    // Appends the name of the next empty cell to `names`.
    void appendNextName(QString& names);

  private:
    int counter_ = 1;
};

// Marks up the empty cells of rows 1 to rowBound - 1 of a grid.
void markupEmptyCells(SourceGrid& grid, int rowBound);

}  // namespace zephrane
