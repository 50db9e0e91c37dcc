#pragma once

#include "chart/chart_layout.h"

#include <QStringView>

#include <optional>

namespace zephrane {

// The source-grid column that a vendor box item index selects; no item (-1) gives column 1.
constexpr int vendorColumn(int itemIndex) {
    return chart::firstVendorColumn + itemIndex;
}

// The item index of a vendor named as "Goog", "goog;" and the like, or nothing.
std::optional<int> vendorIndexOf(QStringView name);

}  // namespace zephrane
