/*
 * Brings a decoded picture or a picture file's bytes to a requested size. Both ways ask sizeAt,
 * and an answer equal to the picture's own size means that nothing is resampled.
 */
#include "pictures/picture_size.h"

#include "core/job_control.h"
#include "pictures/picture_formats.h"
#include "pictures/picture_scaling.h"
#include "pictures/png_encoder.h"

#include <algorithm>
#include <cmath>

namespace zephrane {

QSize sizeAt(int width, int height, const PictureSize& size) {
    const int longer = std::max(width, height);
    if (size.side == 0 || longer == size.side || (longer < size.side && !size.up))
        return {width, height};
    // For 300 × 200 at side 100, the width is exactly 100 and the height 66.67 rounded to 67. For
    // 1000 × 2 the height of 0.2 rounds to 0 and is raised to 1.
    const auto shorter = [&](int side) {
        return side == longer ? size.side
                              : std::max(1, int(std::lround(double(side) * size.side / longer)));
    };
    return {shorter(width), shorter(height)};
}

Picture pictureAtSize(Picture picture, const PictureSize& size) {
    const QSize scaled = sizeAt(picture.width, picture.height, size);
    if (scaled == QSize(picture.width, picture.height)) return picture;
    return scaledPicture(picture, scaled.width(), scaled.height());
}

QByteArray pictureFileAtSize(const QString& name, const QByteArray& bytes,
                             const PictureSize& size) {
    JobControl::current().stopIfRequested();
    const Picture picture = decodePicture(name, bytes);
    const QSize scaled = sizeAt(picture.width, picture.height, size);
    // The decoding above has already run, so an unreadable file fails even when its size would be
    // kept.
    if (scaled == QSize(picture.width, picture.height)) return bytes;
    return encodeSmallestPng(scaledPicture(picture, scaled.width(), scaled.height()));
}

}  // namespace zephrane
