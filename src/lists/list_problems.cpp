/*
 * Builds the one message that tells a user why nothing was made from the lists. Repeated problems
 * are dropped first, so that the count in the heading is that of the lines below it, and the rest
 * are sorted by list and line.
 */
#include "lists/list_problems.h"

#include "core/error.h"

#include <QSet>

#include <algorithm>

namespace zephrane::lists {

QString listProblemsMessage(std::vector<ListProblem> problems, const QStringList& lists) {
    // A page read as two parts at once finds the problems of the lines both read twice.
    QSet<QString> seen;
    problems.erase(std::remove_if(problems.begin(), problems.end(),
                                  [&](const ListProblem& problem) {
                                      const QString key = QStringLiteral("%1\n%2\n%3\n%4")
                                                              .arg(problem.list)
                                                              .arg(problem.line)
                                                              .arg(problem.number, problem.what);
                                      if (seen.contains(key)) return true;
                                      seen.insert(key);
                                      return false;
                                  }),
                   problems.end());
    // Stable, so problems of the same line stay in the order they were told.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const ListProblem& one, const ListProblem& other) {
                         return std::pair(one.list, one.line) < std::pair(other.list, other.line);
                     });
    QString message = problems.size() == 1
                          ? QStringLiteral("Nothing was imported: a list has a problem")
                          : QStringLiteral("Nothing was imported: the lists have %1 problems")
                                .arg(counted(qsizetype(problems.size())));
    for (const ListProblem& problem : problems) {
        // An index outside the lists gives an empty name here instead of failing.
        message += QStringLiteral("\n\"%1\"").arg(quoted(lists.value(problem.list)));
        if (problem.line > 0) message += QStringLiteral(", line %1").arg(problem.line);
        if (!problem.number.isEmpty())
            message += QStringLiteral(", \u2116 %1").arg(quoted(problem.number));
        message += QStringLiteral(": ") + problem.what;
    }
    return message;
}

}  // namespace zephrane::lists
