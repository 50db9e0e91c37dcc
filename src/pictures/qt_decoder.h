#pragma once

#include "pictures/picture.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>

#include <optional>

namespace zephrane {

// The picture formats that Qt's image readers know, by name ("bmp", "gif", "jpg", ...).
QList<QByteArray> qtPictureFormats();

// Decodes bytes with Qt's image reader for `format`, or with the one that the bytes' content
// chooses when `format` is empty. A picture above the limits is refused from its header.
Picture decodeWithQt(QByteArrayView bytes, const QByteArray& format);

// A picture's format and size as Qt's readers see them from its header, when they know it.
struct QtPictureHeader {
    QByteArray format;
    QSize size;
};
std::optional<QtPictureHeader> readQtPictureHeader(QByteArrayView bytes);

}  // namespace zephrane
