#pragma once

#include "platform/record_engine/record_set.h"
#include "source_table/source_grid.h"

#include <functional>

namespace zephrane {

// Generation's no-image marker: a vendor cell of exactly one hyphen-minus makes no record.
inline constexpr QStringView generationNoImageMarker = u"-";

// Reports that generation reached a row.
using GenerationProgress = std::function<void(int row, int rowBound)>;

// Creates the export set and fills it with one record per row 1 to rowBound - 1 whose vendor
// cell is not the no-image marker: `No` the row number, `Image` the bytes of the picture file
// the cell names in the folder, `Code` and `Name` the row's code and name cells. A record is
// posted even when filling it failed; the failure then ends the generation.
void generateExportSet(RecordSet& exportSet, const SourceGrid& grid, int rowBound, int vendorColumn,
                       const QString& folderPrefix, const GenerationProgress& progress = {});

}  // namespace zephrane
