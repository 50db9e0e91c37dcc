#pragma once

#include <QStringView>

namespace zephrane::lists {

// What a column of a published list holds, as its caption says.
struct PageColumn {
    enum Kind {
        Ignored,  // the browser's and the carriers' pictures, keywords, dates, ...
        Number,   // "№"
        Code,     // "Code"
        Name,     // "CLDR Short Name" (or "Name")
        Vendor,   // one of the seven vendors
    };
    Kind kind = Ignored;
    int vendor = -1;
};

// The column a caption names. A caption names a vendor when it is one of the seven vendors'
// names once trailing dots and superscript letters are dropped: older pages write "Appl\u1D48"
// and "Twtr.".
PageColumn pageColumnOf(QStringView caption);

}  // namespace zephrane::lists
