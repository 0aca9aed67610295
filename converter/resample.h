// Scaling a picture to another size with a Lanczos-3 filter on the file's
// own sRGB values, as the common resizers do (judged against them, it
// measures closer than the same filter in linear light); or, on request,
// with pixels repeated.
#pragma once

#include "formats/indexed_picture.h"
#include "formats/rgb_image.h"

namespace pictures {

RgbImage resample(const RgbImage& source, int width, int height);

// Without smoothing: each new pixel a copy of the old one under its centre,
// so an enlargement by a whole factor repeats every pixel evenly and a
// palette picture keeps its indices.
RgbImage repeat_pixels(const RgbImage& source, int width, int height);
IndexedPicture repeat_pixels(const IndexedPicture& source, int width, int height);

// The `width` x `height` part of `source` whose top left is (left, top),
// which must lie inside it.
RgbImage cropped(const RgbImage& source, int left, int top, int width, int height);

}  // namespace pictures
