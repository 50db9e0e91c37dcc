#pragma once

namespace zephrane {

// Lets Qt's image readers decode every picture format they know besides PNG, which keeps its
// own decoder.
void registerQtPictureFormats();

}  // namespace zephrane
