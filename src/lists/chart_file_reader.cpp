/*
 * Recognises a chart file by its first line and passes its rows to the listener one by one, with
 * progress after each. Lines found too long are reported as problems after the rows.
 */
#include "lists/chart_file_reader.h"

#include "chart/chart_layout.h"
#include "chart/table_split.h"
#include "chart/text_table.h"
#include "lists/list_chart.h"

namespace zephrane::lists {

bool startsAsChart(QByteArrayView head) {
    if (head.startsWith("\xEF\xBB\xBF")) head = head.sliced(3);
    const QByteArray caption = chartCaptionLine().toUtf8();
    // The caption must fill the whole line, so a longer first line that merely begins with it does
    // not count.
    return head.startsWith(caption) &&
           (head.size() == caption.size() || head[caption.size()] == '\n' ||
            head[caption.size()] == '\r');
}

void readChartFile(QByteArray bytes, int list, const ListListener& listener) {
    // Taken before the bytes are moved away.
    const qint64 size = bytes.size();
    ChartLines lines(std::move(bytes));
    std::vector<int> cutRows;
    const auto cell = [](const std::vector<QStringView>& pieces, int column) {
        // A line with too few columns gives empty text for the rest.
        return size_t(column) < pieces.size() ? pieces[size_t(column)].toString() : QString();
    };
    bool goOn = true;
    splitChartLines(
        lines,
        [&](int line, const std::vector<QStringView>& pieces) {
            // The splitter goes on calling after the listener has said stop, so the remaining rows
            // are dropped here.
            if (!goOn) return;
            ListRow row;
            row.number = cell(pieces, chart::numberColumn);
            row.code = cell(pieces, chart::codeColumn);
            row.name = cell(pieces, chart::nameColumn);
            for (int vendor = 0; vendor < chart::vendorCount; ++vendor)
                row.cells[size_t(vendor)] = cell(pieces, chart::firstVendorColumn + vendor);
            row.tellsMissingPictures = false;
            row.line = line + 1;
            listener.row(std::move(row));
            goOn = listener.goOn(size * line / qMax<qsizetype>(lines.lineCount(), 1));
        },
        &cutRows);
    for (int line : cutRows) {
        listener.problem(
            {list, line + 1, QString(),
             QStringLiteral("The line is longer than %1 characters").arg(maxSplitLineLength)});
    }
}

}  // namespace zephrane::lists
