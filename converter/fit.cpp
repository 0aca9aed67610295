/*
 * Plans a scaling without touching pixels: which region of the source is taken, what size it
 * becomes and whether pixels are repeated. into_box handles stretching and filling itself and
 * passes a kept shape on to whole_at. Source sides must be at least 1, as both divide by them.
 */
#include "converter/fit.h"

#include <algorithm>
#include <cmath>

namespace pictures {

namespace {

// The lower bound keeps thin pictures alive: 1000 x 1 in a 100 x 100 box has a height of 0.1,
// which becomes 1.
int rounded(double length, int limit) { return std::clamp(static_cast<int>(std::lround(length)), 1, limit); }

bool repeats_pixels(Size2 from, Size2 size, Scaling scaling) {
  if (scaling != Scaling::automatic) return scaling == Scaling::nearest;
  return size.width >= kPixelArtFactor * from.width && size.height >= kPixelArtFactor * from.height;
}

Fit scaled(Region from, Size2 size, Scaling scaling) {
  return {from, size, repeats_pixels(from.size, size, scaling)};
}

}  // namespace

Fit whole_at(Size2 source, Size2 size, Scaling scaling) {
  Fit fit = scaled({0, 0, source}, size, scaling);
  // Whole division: 8 x 8 into 102 x 102 gives 12, so 96 x 96.
  const int factor = std::min(size.width / source.width, size.height / source.height);
  if (fit.nearest && factor >= 2) fit.size = {source.width * factor, source.height * factor};
  return fit;
}

Fit into_box(Size2 source, Size2 box, Shape shape, Scaling scaling) {
  const double across = static_cast<double>(box.width) / source.width;
  const double down = static_cast<double>(box.height) / source.height;
  switch (shape) {
    case Shape::stretch:
      return scaled({0, 0, source}, box, scaling);
    case Shape::fill: {
      // The scale that fills the box; what falls outside it is cut off
      // evenly on both sides.
      const double scale = std::max(across, down);
      const Size2 kept = {rounded(box.width / scale, source.width), rounded(box.height / scale, source.height)};
      return scaled({(source.width - kept.width) / 2, (source.height - kept.height) / 2, kept}, box, scaling);
    }
    case Shape::keep:
      break;
  }
  const double scale = std::min(across, down);
  return whole_at(source, {rounded(source.width * scale, box.width), rounded(source.height * scale, box.height)},
                  scaling);
}

}  // namespace pictures
