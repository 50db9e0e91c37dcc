#pragma once

#include "lists/list_row.h"

#include <QByteArray>
#include <QByteArrayView>

namespace zephrane::lists {

// Whether a file's first bytes begin as a chart of this program's own form: its caption line,
// in UTF-8 with or without a byte-order mark.
bool startsAsChart(QByteArrayView head);

// Reads a chart of this program's own form as the window reads a chart, each row of lines 1 to
// the last but one kept as it stands: №, code and name, and each vendor cell's text.
void readChartFile(QByteArray bytes, int list, const ListListener& listener);

}  // namespace zephrane::lists
