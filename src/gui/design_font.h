#pragma once

namespace zephrane {

// The layout is designed in Tahoma. Where it is not installed, a font with its metrics that
// ./setup installs (Wine's, from the fonts-wine package) is made known to the program, so that
// every caption fits its room as designed.
void makeDesignFontAvailable();

}  // namespace zephrane
