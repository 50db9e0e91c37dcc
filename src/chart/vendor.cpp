/*
 * Finds a name's index by trying each vendor in turn, ignoring case; the first match wins.
 */
#include "chart/vendor.h"

namespace zephrane {

std::optional<int> vendorIndexOf(QStringView name) {
    if (name.endsWith(u';')) name.chop(1);
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
        if (chart::vendorName(vendor).compare(name, Qt::CaseInsensitive) == 0) return vendor;
    }
    return std::nullopt;
}

}  // namespace zephrane
