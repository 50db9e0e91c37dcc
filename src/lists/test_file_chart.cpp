/*
 * Gathers the rows and problems that the test file's reader hands over in a single pass, appending
 * each accepted row to the chart text at once, and gives the chart only if no problem turned up.
 */
#include "lists/test_file_chart.h"

#include "core/error.h"
#include "lists/list_chart.h"
#include "lists/list_problems.h"
#include "lists/test_file_reader.h"

namespace zephrane::lists {

TestFileChart testFileChart(QByteArrayView bytes, const QString& path) {
    TestFileChart chart;
    chart.text = chartCaptionLine() + u'\n';
    std::vector<ListProblem> problems;
    ListRowCheck check;
    ListListener listener;
    listener.problem = [&](ListProblem&& problem) { problems.push_back(std::move(problem)); };
    listener.row = [&](ListRow&& row) {
        // A row refused here is neither written nor counted in the closing line.
        if (!check.check(row, 0, listener)) return;
        chart.text += chartLine(row) + u'\n';
        ++chart.rows;
    };
    listener.goOn = [](qint64) { return true; };
    chart.leftOut = readTestFile(bytes, 0, listener);
    if (!problems.empty()) throw Error(listProblemsMessage(std::move(problems), {path}));
    chart.text += chartTotalLine(chart.rows) + u'\n';
    return chart;
}

}  // namespace zephrane::lists
