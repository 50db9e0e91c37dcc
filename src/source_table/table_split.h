#pragma once

#include "source_table/source_grid.h"

#include <QStringView>

#include <array>
#include <vector>

namespace zephrane {

// The captions of the source grid's ten columns.
inline constexpr std::array<QStringView, 10> colz = {u"\u2116", u"Code",           u"Appl", u"Goog",
                                                     u"FB",     u"Wind",           u"Twtr", u"Joy",
                                                     u"Sams",   u"CLDR Short Name"};

// The longest line that is handed to the splitter; longer lines are cut.
inline constexpr qsizetype maxSplitLineLength = 4096;

// Cuts a line at every ";" into the texts between them: k semicolons give k + 1 texts.
void splitLine(QStringView line, std::vector<QStringView>& pieces);

// Writes the captions into row 0 and cuts lines 1 to rowBound - 1 of the text into rows 1 to
// rowBound - 1, from column 0 on; cells beyond a line's last piece keep their texts. Lines are
// separated by `lineSeparator`; a line past the end of the text is empty.
void splitTextTable(QStringView text, QChar lineSeparator, int rowBound, SourceGrid& grid);

}  // namespace zephrane
