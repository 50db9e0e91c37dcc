#include "lists/list_problems.h"

#include "core/error.h"

#include <algorithm>

namespace zephrane::lists {

QString listPlace(const ListProblem& problem, const QStringList& lists) {
    QString place = QStringLiteral("\"%1\"").arg(quoted(lists.value(problem.list)));
    if (problem.line > 0) place += QStringLiteral(", line %1").arg(problem.line);
    if (!problem.number.isEmpty())
        place += QStringLiteral(", \u2116 %1").arg(quoted(problem.number));
    return place;
}

QString listProblemsMessage(std::vector<ListProblem> problems, const QStringList& lists,
                            qsizetype unlisted) {
    std::stable_sort(problems.begin(), problems.end(),
                     [](const ListProblem& one, const ListProblem& other) {
                         return std::pair(one.list, one.line) < std::pair(other.list, other.line);
                     });
    const qsizetype count = qsizetype(problems.size()) + unlisted;
    QString message = count == 1
                          ? QStringLiteral("Nothing was imported: a list has a problem")
                          : QStringLiteral("Nothing was imported: the lists have %1 problems")
                                .arg(counted(count));
    for (const ListProblem& problem : problems)
        message += u'\n' + listPlace(problem, lists) + QStringLiteral(": ") + problem.what;
    if (unlisted > 0) {
        message += QStringLiteral("\n... and %1 more problems, not listed").arg(counted(unlisted));
    }
    return message;
}

}  // namespace zephrane::lists
