#include "gui/main_window.h"

#include "ui_main_window.h"

#include "core/error.h"
#include "gui/cell_tool_tip.h"
#include "pictures/picture_size.h"

#include <variant>

// The Export section's size box: the size the session's Generate makes the pictures at.
namespace zephrane {
namespace {

const QString sizeTip = QStringLiteral(
    "The pixels of each picture's longer side, from 1 to %1, its aspect kept; empty: every "
    "picture as its file is");

// The size that the box's text and the check box ask for, or why the text is no size.
std::variant<PictureSize, QString> sizeAsked(const QString& text, bool up) {
    const QString side = text.trimmed();
    if (side.isEmpty()) return PictureSize{};
    bool number = false;
    const int pixels = side.toInt(&number);
    if (number && pixels >= 1 && pixels <= maxPictureSizeSide) return PictureSize{pixels, up};
    return QStringLiteral(
               "\"%1\" is no picture size: give the pixels of each picture's longer "
               "side, from 1 to %2, or leave the size empty to keep every picture as "
               "its file is")
        .arg(quoted(side))
        .arg(maxPictureSizeSide);
}

}  // namespace

// Told on every edit of the size box and every click of its check box: the session then holds
// the size, or holds none and says why, and Generate is disabled with the reason as its tip.
void MainWindow::pictureSizeChanged() {
    const QString text = ui_->sizeBox->text();
    ui_->scaleUpBox->setEnabled(!text.trimmed().isEmpty());
    const std::variant<PictureSize, QString> asked =
        sizeAsked(text, ui_->scaleUpBox->isEnabled() && ui_->scaleUpBox->isChecked());
    if (const auto* size = std::get_if<PictureSize>(&asked)) {
        session_.setPictureSize(*size);
        ui_->sizeBox->setToolTip(sizeTip.arg(maxPictureSizeSide));
        ui_->generateButton->setToolTip(QString());
    } else {
        const QString& why = std::get<QString>(asked);
        session_.refusePictureSize(why);
        ui_->sizeBox->setToolTip(plainToolTip(why));
        ui_->generateButton->setToolTip(plainToolTip(why));
    }
    updateActions();
}

}  // namespace zephrane
