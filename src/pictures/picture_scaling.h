#pragma once

#include "pictures/picture.h"

namespace zephrane {

// A picture resampled to `width` × `height` by a Lanczos filter of three lobes, widened by the
// scale when it shrinks so that every source pixel counts, as Pillow's LANCZOS resamples. The
// colour is premultiplied by its alpha and kept in floating point until each pixel is written,
// so that the colour of transparent pixels never bleeds in: where a picture of one colour
// fades out, every pixel left keeps that colour, however faint.
Picture scaledPicture(const Picture& picture, int width, int height);

}  // namespace zephrane
