#pragma once

#include "chart/chart_layout.h"

#include <QStringView>

#include <optional>

namespace zephrane {

// The item index of a vendor named as "Goog", "goog;" and the like, or nothing.
std::optional<int> vendorIndexOf(QStringView name);

}  // namespace zephrane
