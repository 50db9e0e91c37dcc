/*
 * Finds a vendor's item index by name, ignoring case and one trailing semicolon: "joy" and "JOY;"
 * both give 5.
 */
#include "export/vendor.h"

namespace zephrane {

std::optional<int> vendorIndexOf(QStringView name) {
    if (name.endsWith(u';')) name.chop(1);
    for (size_t index = 0; index < vendorItems.size(); ++index) {
        if (vendorItems[index].chopped(1).compare(name, Qt::CaseInsensitive) == 0)
            return int(index);
    }
    return std::nullopt;
}

}  // namespace zephrane
