#pragma once

#include "lists/list_row.h"

#include <QStringList>

#include <vector>

namespace zephrane::lists {

// Where a problem stands: "\"page.html\", line 12, № 7".
QString listPlace(const ListProblem& problem, const QStringList& lists);

// The most problems an import keeps and lists; the rest are only counted, so that a page of a
// million broken rows neither fills the memory nor gives a message of hundreds of megabytes.
inline constexpr qsizetype maxListedProblems = 100;

// The message of an import that found problems: a line that says nothing was imported, then
// the problems kept in the order of the lists and their lines, each with its list, line and №,
// then how many more there are (`unlisted`). `lists` are the paths of the lists, by their
// number.
QString listProblemsMessage(std::vector<ListProblem> problems, const QStringList& lists,
                            qsizetype unlisted = 0);

}  // namespace zephrane::lists
