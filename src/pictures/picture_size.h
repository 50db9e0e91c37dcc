#pragma once

#include "pictures/picture.h"

#include <QByteArray>
#include <QSize>
#include <QString>

namespace zephrane {

// The size a set's pictures are made at: `side` pixels on each picture's longer side, its aspect
// kept. A larger picture is scaled down; a smaller one only when `up` is asked, and otherwise
// kept as it is.
struct PictureSize {
    int side = 0;  // 0: every picture as its file is
    bool up = false;

    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The sides a set or a sheet is made at: from one pixel to the largest picture that is read.
inline constexpr int maxPictureSizeSide = maxPictureSide;

// The width and height that a picture of `width` × `height` has at `size`: its own when it keeps
// its size, otherwise the longer side `size.side` and the shorter in proportion, rounded, at
// least one pixel.
QSize sizeAt(int width, int height, const PictureSize& size);

// A picture at `size`, scaled (see scaledPicture) or as it is.
Picture pictureAtSize(Picture picture, const PictureSize& size);

// A picture file's bytes at `size`: the same bytes when the picture keeps its size, otherwise
// the picture decoded as its name's extension says, scaled, and written as the smaller of RGBA
// and palette PNG. Fails as decodePicture fails; stops when the calling thread's job is
// cancelled.
QByteArray pictureFileAtSize(const QString& name, const QByteArray& bytes, const PictureSize& size);

}  // namespace zephrane
