#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace zephrane {

// An emoji's short name as packages that name their files by name spell it: lower case, each
// letter folded to its base letter ("piñata" gives "pinata"), apostrophes dropped, each run of
// other characters than letters and digits one "-", none at either end, and a single skin tone
// moved from wherever the name has it to the end as its last word: "woman surfing: dark skin
// tone" gives "woman-surfing-dark", "man: dark skin tone, bald" gives "man-bald-dark". Empty when
// the name has no letter or digit.
QString nameSpelling(QStringView shortName);

// The file names (without extension) a row of that name is found by: its spelling, and the same
// with "-default", as packages name the emoji that has skin tones.
QStringList nameSpellings(QStringView shortName);

}  // namespace zephrane
