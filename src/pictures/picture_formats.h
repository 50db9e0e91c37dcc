#pragma once

#include "pictures/picture.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace zephrane {

using PictureDecoder = std::function<Picture(QByteArrayView bytes)>;

// Lets a picture format claim a file-name extension (given without the dot, any letter case).
// PNG is claimed from the start.
void registerPictureFormat(const QString& extension, PictureDecoder decoder);

// The extension of a path: the text after the last "." of its last component, or an empty text.
QString pictureExtension(const QString& path);

// Whether a path names a file at all: an empty path or one ending in "/" names a folder, from
// which no picture is read.
bool namesPictureFile(const QString& path);

// Whether a file name's extension chooses the PNG decoder: ".png" in any letter case, or none.
bool isPngName(const QString& path);

// The decoder that a file name's extension chooses. A name without an extension is read as PNG;
// an extension that no format claims fails with "Unknown picture file extension (.%s)".
const PictureDecoder& decoderFor(const QString& path);

}  // namespace zephrane
