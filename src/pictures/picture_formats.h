#pragma once

#include "pictures/picture.h"

#include <QByteArrayView>
#include <QSize>
#include <QString>

#include <optional>

namespace zephrane {

// The one way pictures are read, by the preview, the viewer, check and generation alike: PNG by
// libpng, every other format that Qt's image readers know by Qt's reader for it.

// The extension of a path: the text after the last "." of its last component, or an empty text.
QString pictureExtension(const QString& path);

// Whether a name ends in the extension of a format that pictures are read in (any letter case):
// PNG, or one that Qt's readers know. A name without an extension has none.
bool hasPictureExtension(const QString& name);

// Whether a path names a file at all: an empty path or one ending in "/" names a folder, from
// which no picture is read.
bool namesPictureFile(const QString& path);

// Decodes a picture file's bytes as its name's extension says (any letter case); a name without
// an extension is read as PNG; an extension that no format claims fails with
// "Unknown picture file extension (.%s)". Pictures above the limits are refused from their
// header.
Picture decodePicture(const QString& name, QByteArrayView bytes);

// Fails exactly as decodePicture fails, keeping as little of the picture as its format allows
// (one row of a PNG).
void checkPicture(const QString& name, QByteArrayView bytes);

// The one rule for a picture file taken in from any source (a page's, a font's), so that nothing
// is taken in that check and generate refuse later: fails when it is larger than
// maxPictureFileBytes, as picture folders refuse it, and otherwise as checkPicture fails.
void checkPictureFile(const QString& name, QByteArrayView bytes);

// Decodes bytes whose name is not known, such as a record's picture: their content tells the
// format. Bytes that no reader knows fail with the PNG reader's message for a file without its
// signature.
Picture decodePictureBytes(QByteArrayView bytes);

// A PNG's size as its header gives it; nothing for bytes that are no PNG with a header. Read
// here, without a reader: bytes that may be of another format are never shown to one.
std::optional<QSize> pngSize(QByteArrayView bytes);

// A picture's kind ("PNG", "GIF", ...) and size, read from its header alone; nothing when no
// reader knows the bytes.
struct PictureInfo {
    QString kind;
    QSize size;
};
std::optional<PictureInfo> pictureInfo(QByteArrayView bytes);

}  // namespace zephrane
