#pragma once

#include <QStringView>

#include <array>
#include <optional>

namespace zephrane {

// The vendor box's items, in order; item i selects source-grid column i + 2.
inline constexpr std::array<QStringView, 7> vendorItems = {u"Appl;", u"Goog;", u"FB;",  u"Wind;",
                                                           u"Twtr;", u"Joy;",  u"Sams;"};

// The source-grid column that a vendor box item index selects; no item (-1) gives column 1.
constexpr int vendorColumn(int itemIndex) {
    return itemIndex + 2;
}

// The item index of a vendor named as "Goog", "goog;" and the like, or nothing.
std::optional<int> vendorIndexOf(QStringView name);

}  // namespace zephrane
