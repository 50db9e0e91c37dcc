#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace zephrane::fonts {

// Whether four bytes are the version tag that a TrueType or OpenType font's table directory
// begins with ("\0\1\0\0", "true", "OTTO"); a collection begins with collectionTag.
bool isFontVersionTag(QByteArrayView tag);
inline constexpr QByteArrayView collectionTag = "ttcf";

// What is wrong with the table directory of face `face` of a font file, as a message ends a
// sentence naming the font ("is cut short: its table \"CBDT\" holds 1,024 of its 9,861,120
// bytes"): a file that is neither a font nor a collection nor a web font, a header or directory
// that runs past the file's end, or a table that does (a web font's: see webFontProblem). Nothing
// when the directory and every table it declares lie within the file, and when a collection has no
// face `face` (its count is the drawing's to tell). Read here, before FreeType and HarfBuzz see the
// file: both take a table that runs past the end as far as it goes, or fail without saying why.
std::optional<QString> tableDirectoryProblem(QByteArrayView file, unsigned face);

}  // namespace zephrane::fonts
