#pragma once

#include "chart/source_grid.h"

namespace zephrane {

// The picture file name for a number: "image" and the number with at least three digits, ".png".
QString pictureFileName(int number);
// The same name written into a buffer of at least 24 units; returns its length.
qsizetype writePictureFileName(int number, char16_t* buffer);

// The number that follows `number`; 11186 and 11535 are never used.
int nextPictureNumber(int number);

// Writes numbered picture file names into the empty cells of rows 1 to rowBound - 1, row by
// row and left to right over every column, counting from 1.
void markupEmptyCells(SourceGrid& grid, int rowBound);

}  // namespace zephrane
