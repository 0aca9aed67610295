// A true-colour picture in memory: what the converter works on, what the
// photo samples are drawn as, and what the PNG writer takes for pictures
// made to be converted.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/indexed_picture.h"

namespace pictures {

// 8-bit red, green, blue, three bytes a pixel, row-major from the top.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// A palette picture of 8-bit colours as an RGB image.
RgbImage to_rgb(const IndexedPicture& picture);

}  // namespace pictures
