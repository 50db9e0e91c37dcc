#pragma once

#include "lists/list_row.h"

#include <QByteArrayView>

namespace zephrane::lists {

// Reads the published test file, the plain-text list of every emoji sequence: each line
// "1F600 ; fully-qualified # 😀 E1.0 grinning face" of the status fully-qualified becomes a
// row numbered from 1, its code "U+1F600", its name the comment's text after the emoji and its
// version, and no pictures. Comments ("# group: ...") and empty lines are skipped; lines of the
// other statuses are left out and counted. A line of none of these forms is a problem, as are
// a NUL byte, bytes that are not UTF-8 and a file without a fully-qualified line.
// Returns the number of lines left out.
qsizetype readTestFile(QByteArrayView bytes, int list, const ListListener& listener);

}  // namespace zephrane::lists
