// A picture drawn a pixel at a time by a rule: the shared frame of the
// designs, which differ only in their rules and palettes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/indexed_picture.h"

namespace pictures {

// `width` x `height` pixels, pixel (x, y) the palette index `index_at(x, y)`,
// and the palette that `fill_palette(picture)` gives it.
template <class IndexAt, class FillPalette>
IndexedPicture drawn_picture(int width, int height, IndexAt index_at, FillPalette fill_palette) {
  IndexedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(index_at(x, y));
    }
  }
  fill_palette(picture);
  return picture;
}

}  // namespace pictures
