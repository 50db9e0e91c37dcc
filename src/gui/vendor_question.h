#pragma once

#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace zephrane {

// Asks which vendor's pictures a source draws, a button a vendor but those `taken` by sources
// chosen with it, and Cancel. `proposed` is the default button when given and not taken;
// otherwise Cancel is, so that a key pressed by mistake picks no vendor. Nothing when cancelled.
std::optional<int> askVendor(QWidget* parent, const QString& question, const QString& explanation,
                             std::optional<int> proposed, const std::vector<int>& taken);

}  // namespace zephrane
