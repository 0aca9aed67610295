// How a picture goes into a box: its shape kept, stretched to the box, or
// its middle cropped to fill the box; smoothed or by repeated pixels.
#pragma once

#include "converter/spin_fit.h"

namespace pictures {

enum class Shape { keep, stretch, fill };
enum class Scaling { automatic, smooth, nearest };

// The part of the source that is used: all of it unless filling.
struct Region {
  int left = 0, top = 0;
  Size2 size;
};

struct Fit {
  Region from;
  Size2 size;            // what `from` becomes
  bool nearest = false;  // each new pixel a copy of one old pixel, no smoothing
};

// Enlarged this many times or more across and down, a picture is taken for
// pixel art or an icon: a photo that small has no detail for smoothing to
// keep, and smoothing it only blurs.
inline constexpr int kPixelArtFactor = 4;

// The whole source at `size` (its own shape, as the caller chose it). With
// repeated pixels and an enlargement of 2 times or more, the size comes down
// to the largest whole multiple of the source, so every pixel is repeated
// the same number of times.
Fit whole_at(Size2 source, Size2 size, Scaling scaling);

// The source into `box`: shape kept (at least 1 pixel a side), stretched,
// or its middle cropped to the box's shape.
Fit into_box(Size2 source, Size2 box, Shape shape, Scaling scaling);

}  // namespace pictures
