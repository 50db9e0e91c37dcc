#pragma once

#include "lists/font_fill.h"
#include "lists/svg_fill.h"

#include <QString>

#include <vector>

namespace zephrane::lists {

// Colour emoji fonts and SVG folders drawn into a new picture folder for a chart's rows, as the
// window chooses them in place of a folder.
struct DrawnPicturesRequest {
    // The chart's text, its lines separated by "\n", as the user sees it; its rows are those a
    // split makes of it, and the code of each is shaped with every font, and its code or name
    // sought in every SVG folder.
    QString chartText;
    QString chartName;               // names the chart in messages
    std::vector<FontSource> fonts;   // a vendor's several files are one font
    int fontSize = 0;                // the strike or drawing size; 0: each form's default
    std::vector<SvgSource> svgSets;  // one a vendor, none a font's
    int svgSize = 0;                 // 0: the default
    QString out;                     // the folder to make; nothing may be there yet
};

struct DrawnPicturesSummary {
    std::vector<FontTally> fonts;
    std::vector<SvgTally> svgSets;
    QString folder;  // `out`: <Vendor>/<code>.png for each source, found by markup by code
};

// Writes `out`/<Vendor>/<code>.png for every row whose vendor cell is empty and whose code the
// vendor's font draws as one glyph with a picture, or whose code or name the vendor's SVG folder
// has a file for (drawn on every core), named as markup by code finds it, so that
// markup names those cells; a row that spells no code, and a code given again, are passed
// over. All or nothing, as an import is: a font that is none, or an SVG folder that cannot be
// read, fails before anything is made, a glyph that cannot be a picture fails naming its row, a
// font whose file changed since it was read fails at the end, and the folder appears only when
// whole. Tells the current job how far it is in the chart's rows, and throws Cancelled, leaving
// nothing, when the job is to stop. May run on any thread.
DrawnPicturesSummary writeDrawnPictures(const DrawnPicturesRequest& request);

}  // namespace zephrane::lists
