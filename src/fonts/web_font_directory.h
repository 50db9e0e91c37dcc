#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace zephrane::fonts {

// The tags a WOFF and a WOFF2 file begin with.
inline constexpr QByteArrayView woffTag = "wOFF";
inline constexpr QByteArrayView woff2Tag = "wOF2";

// What is wrong with a WOFF or WOFF2 file's header and table directory, as a message ends a
// sentence naming the font, in the words tableDirectoryProblem uses: a header, directory or
// table that runs past the file's end, or a file whose length is not the one its header
// declares, so that a file cut anywhere is told as cut short, naming the part it ends in: a
// WOFF table (each is compressed on its own), or a WOFF2 file's compressed tables (one stream
// for all of them). Nothing when the file is whole. FreeType, which unpacks both, is given
// only whole files.
std::optional<QString> webFontProblem(QByteArrayView file);

}  // namespace zephrane::fonts
