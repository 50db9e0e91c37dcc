#pragma once

#include "chart/source_grid.h"
#include "core/record_set.h"
#include "pictures/picture_folder.h"

#include <functional>
#include <vector>

namespace zephrane {

// What generation has to tell: a line for the generator's log.
struct GenerationNote {
    enum class Kind {
        ValueCut,  // a code or name did not fit its field and was cut
        Stopped,   // the row at which a failed generation stopped
        Summary,   // the vendor, the records made and the rows without a picture
    };
    Kind kind;
    QString text;
};

struct GenerationSettings {
    int rowBound = 0;      // rows 1 to rowBound - 1 are walked
    int vendorColumn = 0;  // the source-grid column that names the pictures
    std::function<void(const GenerationNote&)> note;
    std::function<void(int row, int rowBound)> progress;  // as each row is reached
};

// Fills the export set with one record per row whose vendor cell names a picture: `No` the row
// number, `Image` the bytes of that picture from the folder, `Code` and `Name` the row's code and
// name cells. Every run starts from an empty set, created on the first run. A row whose picture
// cannot be read ends the run: the records of the rows before it stay, and no record is added
// for it.
void generateExportSet(RecordSet& exportSet, const SourceGrid& grid, const PictureFolder& folder,
                       const GenerationSettings& settings);

// Row numbers as the log lists them: "3, 17, 20-25".
QString rowList(const std::vector<int>& rows);

}  // namespace zephrane
