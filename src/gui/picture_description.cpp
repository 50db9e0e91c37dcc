/*
 * Names a picture by its kind and pixel size as pictureInfo reports them, keeping missing bytes
 * apart from bytes it does not recognise.
 */
#include "gui/picture_description.h"

#include "pictures/picture_formats.h"

namespace zephrane {

QString describePicture(QByteArrayView bytes, PictureLines lines) {
    if (bytes.isEmpty()) return QString();
    const std::optional<PictureInfo> info = pictureInfo(bytes);
    if (!info) return QStringLiteral("not a picture");
    return QStringLiteral("%1%2%3 \u00D7 %4")
        .arg(info->kind, lines == PictureLines::One ? QStringLiteral(" ") : QStringLiteral("\n"))
        .arg(info->size.width())
        .arg(info->size.height());
}

}  // namespace zephrane
