#pragma once

#include "pictures/sprite_sheet.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QSpinBox;

namespace zephrane {

// Asks how a sprite sheet is drawn: the cell's size, the gap around each cell, the longest side
// the sheet may have and whether smaller pictures are scaled up, as the batch tool's sheet
// command takes them. It proposes what was chosen last, also in a new run (the program's
// settings keep it), and at first cells of 32 pixels, a gap of 1 and sides of at most 4096.
class SheetOptionsDialog : public QDialog {
    Q_OBJECT

  public:
    explicit SheetOptionsDialog(QWidget* parent);

    // The options chosen, or nothing when the user cancelled.
    static std::optional<SheetOptions> ask(QWidget* parent);

  private:
    SheetOptions chosen() const;

    QSpinBox* cell_;
    QSpinBox* gap_;
    QSpinBox* maxSide_;
    QCheckBox* scaleUp_;
};

}  // namespace zephrane
