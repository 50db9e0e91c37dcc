#pragma once

#include "chart/chart_layout.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace zephrane::lists {

// One emoji of a published list, as its chart row will hold it.
struct ListRow {
    QString number;
    QString code;
    QString name;
    // Each vendor's picture as the page embeds it, in base64; empty where it has none.
    std::array<QByteArray, chart::vendorCount> pictures;
    // Whether the list tells which vendors have no picture (a page does: its other cells get
    // the no-picture marker); a test file tells nothing of pictures, and its cells stay empty.
    bool tellsMissingPictures = true;
    // A vendor cell's text where the row has no picture from its list, when something says
    // it: a chart's cell kept as it stands, or a font's (empty: its picture is written; the
    // no-picture marker: it has none). Nothing: as tellsMissingPictures says.
    std::array<std::optional<QString>, chart::vendorCount> cells;
    // A font's picture for a vendor, its PNG bytes as they are written; a font's stored PNG
    // lies in the font's bytes, valid while the FontFill that gave it lives.
    std::array<QByteArray, chart::vendorCount> drawn;
    // What a problem of a vendor's drawn picture calls it: "The Goog font "a.ttf", glyph 12",
    // "The Twtr SVG file "1f600.svg"".
    std::array<QString, chart::vendorCount> drawnFrom;
    // Where `drawn` holds an SVG document, to be drawn as it is written: the size it is drawn
    // at; 0 where `drawn` is a PNG.
    std::array<int, chart::vendorCount> drawSize{};
    qint64 line = 0;  // where the row starts in its file
};

// Something wrong in a list, and where it stands.
struct ListProblem {
    int list = 0;     // which of the lists read, from 0
    qint64 line = 0;  // 0: the list as a whole
    QString number;   // the row's №, when the problem is a row's
    QString what;
};

// What a reader hands its rows and problems to, in the order of the file.
struct ListListener {
    std::function<void(ListRow&&)> row;
    std::function<void(ListProblem&&)> problem;
    // Called after each row with the bytes of the file read so far; false stops the reading.
    std::function<bool(qint64 bytesRead)> goOn;
};

}  // namespace zephrane::lists
