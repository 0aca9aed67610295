// Smooth palette ramps through a few key colours.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "formats/indexed_picture.h"

namespace pictures {

// Fills `count` palette entries from `first` with colours running evenly
// through `keys` (at least two), first key at the first entry, last key at
// the last.
inline void fill_ramp(IndexedPicture& picture, int first, int count, std::initializer_list<Rgb> keys) {
  const std::vector<Rgb> stops(keys);
  const int segments = static_cast<int>(stops.size()) - 1;
  for (int i = 0; i < count; ++i) {
    const double t = count == 1 ? 0.0 : static_cast<double>(i) * segments / (count - 1);
    const int segment = t >= segments ? segments - 1 : static_cast<int>(t);
    const double along = t - segment;
    const Rgb& from = stops[static_cast<std::size_t>(segment)];
    const Rgb& to = stops[static_cast<std::size_t>(segment) + 1];
    const auto between = [along](double a, double b) { return static_cast<std::uint8_t>(a + (b - a) * along + 0.5); };
    picture.palette[static_cast<std::size_t>(first + i)] = {between(from.r, to.r), between(from.g, to.g),
                                                            between(from.b, to.b)};
  }
}

}  // namespace pictures
