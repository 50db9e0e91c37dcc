#pragma once

#include "platform/picture/picture.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace zephrane {

using PictureDecoder = std::function<Picture(QByteArrayView bytes)>;

// Lets a picture format claim a file-name extension (given without the dot, any letter case).
// PNG is claimed from the start.
void registerPictureFormat(const QString& extension, PictureDecoder decoder);

// The extension of a path: the text after the last "." of its last component, or an empty text.
QString pictureExtension(const QString& path);

// Loads a picture file with the decoder its extension names. A path that names a folder (ending
// in "/") reads nothing and gives no picture; a file name without an extension is read as PNG;
// an extension that no format claims fails with "Unknown picture file extension (.%s)".
std::optional<Picture> loadPictureFile(const QString& path);

}  // namespace zephrane
