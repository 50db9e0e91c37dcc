#pragma once

#include "lists/list_row.h"

#include <QHash>
#include <QString>

#include <optional>

namespace zephrane::lists {

// The chart that published lists become, in this program's own form: the caption line, a line
// per emoji, and a closing line that is never split, so that no emoji is lost to it.
QString chartCaptionLine();
QString chartLine(const ListRow& row);
QString chartTotalLine(qsizetype rows);

// The name that pictures of an emoji are written under, from its code's spelling
// ("1f468-200d-1f469" gives "1f468-200d-1f469.png"), so that markup by code finds them.
QString pictureFileName(const QString& codeSpelling);

// Holds each row of the lists read together against the chart's form and against the rows
// before it: a row needs a code that spells code points, which names its pictures, and no
// two rows may name the same; no cell may hold ";", a line break or NUL, and the line must fit
// the chart's line length.
class ListRowCheck {
  public:
    // The name that the row's pictures are written under ("1f468-200d-1f469.png"), or nothing,
    // with each problem of the row told to `listener`.
    std::optional<QString> check(const ListRow& row, int list, const ListListener& listener);

  private:
    // Where a code was first given: its list, line and №, when the № is a number (-1 when not).
    struct Where {
        qint64 line;
        qint32 list;
        qint32 number;
    };
    // By a 64-bit hash of the code's spelling, with a seed of this run, so that a page of
    // millions of rows keeps a few dozen bytes a row; two codes that share a hash are told as
    // one given twice, once in 10^11 on such a page.
    QHash<quint64, Where> codes_;
};

}  // namespace zephrane::lists
