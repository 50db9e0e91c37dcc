#pragma once

#include <QByteArrayView>
#include <QString>

namespace zephrane::lists {

// The chart text that a test file becomes, with nothing written: every fully-qualified emoji as
// a row, every vendor cell empty (markup by code fills them from vendor folders), with the
// caption line and the closing line.
struct TestFileChart {
    QString text;
    qsizetype rows = 0;
    qsizetype leftOut = 0;  // lines of other statuses
};

// Fails with an Error listing every line that is not of the file's form and every code given
// twice; `path` names the file in it.
TestFileChart testFileChart(QByteArrayView bytes, const QString& path);

}  // namespace zephrane::lists
