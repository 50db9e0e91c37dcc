/*
 * Builds a modal message box with one button for each vendor not taken, runs it, and turns the
 * button clicked back into the vendor's index.
 */
#include "gui/vendor_question.h"

#include "chart/chart_layout.h"
#include "gui/action_runner.h"

#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <array>

namespace zephrane {

std::optional<int> askVendor(QWidget* parent, const QString& question, const QString& explanation,
                             std::optional<int> proposed, const std::vector<int>& taken) {
    QMessageBox box(QMessageBox::Question, ActionRunner::boxTitle(), question,
                    QMessageBox::NoButton, parent);
    // Keeps a "<" in the question as it stands rather than read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(explanation);
    // Indexed by vendor; a taken vendor's entry stays null, which the choice of default button and
    // the search after the box closes both test.
    std::array<QPushButton*, chart::vendorCount> vendors{};
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
        if (std::find(taken.begin(), taken.end(), vendor) != taken.end()) continue;
        vendors[size_t(vendor)] =
            box.addButton(chart::vendorName(vendor).toString(), QMessageBox::AcceptRole);
    }
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // A proposal must lie from 0 to vendorCount - 1, as it indexes the array.
    box.setDefaultButton(proposed && vendors[size_t(*proposed)] ? vendors[size_t(*proposed)]
                                                                : cancel);
    box.setEscapeButton(cancel);
    box.exec();
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
        if (vendors[size_t(vendor)] && box.clickedButton() == vendors[size_t(vendor)])
            return vendor;
    }
    return std::nullopt;
}

}  // namespace zephrane
