/*
 * Builds a small form for the sheet options, filled from the program's settings, and returns what
 * the user accepts. ask() is the way in: it runs the dialog modally, reads the fields through
 * chosen() and writes them back under the same keys the constructor reads. Cancelling leaves the
 * stored values as they were.
 */
#include "gui/sheet_options_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

namespace zephrane {
namespace {

// These keys name values already stored on users' machines; under a changed key the dialog would
// start from the default again.
const QString cellSetting = QStringLiteral("sheet/cell");
const QString gapSetting = QStringLiteral("sheet/gap");
const QString maxSideSetting = QStringLiteral("sheet/maxSide");
const QString scaleUpSetting = QStringLiteral("sheet/scaleUp");

QSpinBox* pixelBox(int least, int value, const QString& name) {
    auto* box = new QSpinBox;
    // The range is set before the value, because a new spin box ends at 99 and would cut a larger
    // value to that.
    box->setRange(least, maxPictureSizeSide);
    // A stored text that is no number reads as 0, which becomes 1 in the boxes whose least value
    // is 1.
    box->setValue(qBound(least, value, maxPictureSizeSide));
    box->setSuffix(QStringLiteral(" px"));
    box->setAccessibleName(name);
    return box;
}

}  // namespace

SheetOptionsDialog::SheetOptionsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Save sheet"));
    const QSettings settings;
    const SheetOptions defaults{{32, false}, 1, maxPictureSizeSide};
    cell_ = pixelBox(1, settings.value(cellSetting, defaults.size.side).toInt(),
                     QStringLiteral("Cell size"));
    gap_ = pixelBox(0, settings.value(gapSetting, defaults.gap).toInt(), QStringLiteral("Gap"));
    maxSide_ = pixelBox(1, settings.value(maxSideSetting, defaults.maxSide).toInt(),
                        QStringLiteral("Longest side"));
    scaleUp_ = new QCheckBox(QStringLiteral("Scale up pictures smaller than a cell"));
    scaleUp_->setChecked(settings.value(scaleUpSetting, defaults.size.up).toBool());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Choose the file\u2026"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The layout belongs to the dialog and gives it the widgets added below, which were made
    // without a parent.
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Cell size:"), cell_);
    form->addRow(QStringLiteral("Transparent gap around each cell:"), gap_);
    form->addRow(QStringLiteral("Longest side of the sheet:"), maxSide_);
    form->addRow(scaleUp_);
    form->addRow(buttons);
    cell_->setFocus();
    // With the text selected, typing a number replaces the proposed cell size.
    cell_->selectAll();
}

SheetOptions SheetOptionsDialog::chosen() const {
    // The order follows the members of SheetOptions: side and scaling up within the size, then
    // gap, then longest side.
    return {{cell_->value(), scaleUp_->isChecked()}, gap_->value(), maxSide_->value()};
}

std::optional<SheetOptions> SheetOptionsDialog::ask(QWidget* parent) {
    SheetOptionsDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const SheetOptions options = dialog.chosen();
    QSettings settings;
    settings.setValue(cellSetting, options.size.side);
    settings.setValue(gapSetting, options.gap);
    settings.setValue(maxSideSetting, options.maxSide);
    settings.setValue(scaleUpSetting, options.size.up);
    return options;
}

}  // namespace zephrane
