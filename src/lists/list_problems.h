#pragma once

#include "lists/list_row.h"

#include <QStringList>

#include <vector>

namespace zephrane::lists {

// The message of an import that found problems: a line that says nothing was imported, then
// every problem in the order of the lists and their lines, each with its list, line and №.
// `lists` are the paths of the lists, by their number.
QString listProblemsMessage(std::vector<ListProblem> problems, const QStringList& lists);

}  // namespace zephrane::lists
