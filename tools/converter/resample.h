// Scaling a picture to another size in linear light: each new pixel is the
// average of the area of old pixels it covers when shrinking, and a
// bilinear blend of its nearest neighbours when growing.
#pragma once

#include "tools/converter/photo.h"

namespace pictures {

RgbImage resample(const RgbImage& source, int width, int height);

}  // namespace pictures
