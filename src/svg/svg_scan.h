#pragma once

#include <QByteArrayView>

namespace zephrane::svg {

// The largest SVG file drawn: the largest of the published sets' files is under 500 KB.
inline constexpr qsizetype maxSvgFileBytes = 4 * 1024 * 1024;

// What drawing a document at a size will cost at most, from its elements alone.
struct SvgCost {
    qsizetype elements = 0;  // in the file
    int depth = 0;           // the deepest nesting of elements
    double drawn = 0;        // elements drawn once every reference is followed
    double layers = 0;       // the most pictures of the drawing's size held at once
    double work = 0;         // pixels written, were every element to cover the whole picture
};

// Reads an SVG document's XML, before any library draws it, and fails with an Error saying why
// when it is not to be drawn: it is no XML, it refers to anything outside itself (a file, a URL,
// a style sheet or an entity), or drawing it `size` pixels on its longer side would take more
// time or memory than a picture may. What it refuses is told in svg_scan.cpp.
SvgCost scanSvg(QByteArrayView document, int size);

}  // namespace zephrane::svg
