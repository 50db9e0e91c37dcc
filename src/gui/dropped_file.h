#pragma once

#include <QString>

namespace zephrane {

// What a file dropped on the window is, told by what it holds rather than by where it landed:
// a folder or a picture chooses the picture folder, a colour emoji font draws a picture folder,
// a data-packet file loads in the Test section, anything else opens as a chart (a saved list
// page or test file included).
enum class DroppedFile { Folder, Picture, Font, DataPacket, Chart };

DroppedFile kindOfDroppedFile(const QString& path);

}  // namespace zephrane
