#pragma once

#include "lists/list_row.h"

#include <QtGlobal>

namespace zephrane::lists {

// The page is read this many bytes at a time: the parser asks for a few kilobytes at a time, and
// a system call for each was a tenth of the reading.
inline constexpr qint64 listPageReadBytes = 1024 * 1024;

// Browsers build no tree deeper than this, and a page with more elements open inside one
// another is a problem: libxml2 searches its stack of open elements for each end tag, so that a
// page nesting deeper would take time with the square of its length.
inline constexpr int listPageMostOpenElements = 512;

// Reads a saved emoji list page (the full list, the modifier-sequence page, or any page laid
// out as they are) from an open file of `size` bytes, once, from its start to its end, with
// libxml2's HTML parser in its SAX form, pulled listPageReadBytes at a time, so that memory
// stays the same however large the page is.
//
// Columns are found by the caption rows' texts, wherever they stand and however often they
// repeat; group-head rows (bighead, mediumhead) are skipped. Each emoji row goes to the
// listener with its №, code and name (references decoded, white space trimmed) and, for each
// vendor, the base64 of a PNG data URI in an <img> of its cell. A page that ends inside the
// table or a row, one without an emoji table, a byte that is not UTF-8 or a NUL byte anywhere,
// more elements open than listPageMostOpenElements, bytes the parser leaves unread and a file
// that changes while it is read are problems.
// May be called on any thread; each call has a parser of its own.
void readListPage(int descriptor, qint64 size, int list, const ListListener& listener);

}  // namespace zephrane::lists
