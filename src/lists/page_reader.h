#pragma once

#include "lists/list_row.h"

#include <QString>

#include <atomic>
#include <optional>

namespace zephrane::lists {

// Reads a saved emoji list page (the full list, the modifier-sequence page, or any page laid
// out as they are) from an open file of `size` bytes, with libxml2's HTML parser in its SAX
// form over the whole file, so that memory stays the same however large the page is.
//
// Columns are found by the caption rows' texts, wherever they stand and however often they
// repeat; group-head rows (bighead, mediumhead) are skipped. Each emoji row goes to the
// listener with its №, code and name (references decoded, white space trimmed) and, for each
// vendor, the base64 of a PNG data URI in an <img> of its cell. A page that ends inside the
// table or a row, one without an emoji table, and bytes that are not UTF-8 are problems.
// May be called on any thread; each call has a parser of its own.
void readListPage(int descriptor, qint64 size, int list, const ListListener& listener);

// A part of a page read as two at once, one on each core. The second part starts at a line
// break and reads from there to the end; it takes no row until its first caption row, whose end
// it hands over. The first part reads from the start until the first row that begins after the
// hand-over, which it leaves to the second. Rows are told with where they begin (ListRow::at).
struct PagePart {
    qint64 begin = 0;  // where the part starts in the file
    qint64 lines = 0;  // the lines before it
    bool second = false;
    std::atomic<qint64>* handOver = nullptr;  // -1 until the second part has a caption row
};

// What reading a part found.
struct PartRead {
    bool captionsSeen = false;
    qsizetype rows = 0;
    qint64 leftAt = -1;  // the first part: where the first row it left begins; -1 if none
};

// The problem of a page, read whole or in parts, without caption rows or without rows.
std::optional<QString> emptyPageProblem(bool captionsSeen, qsizetype rows);

PartRead readListPagePart(int descriptor, qint64 size, int list, const PagePart& part,
                          const ListListener& listener);

}  // namespace zephrane::lists
