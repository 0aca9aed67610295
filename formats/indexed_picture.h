// A palette picture in memory, the form both file writers take.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/core/rgb.h"

namespace pictures {

using pc::Rgb;

struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row-major from the top row, one palette index each
  std::array<Rgb, 256> palette{};    // component range is the file format's (6-bit CEL, 8-bit PCX)
};

// Throws std::invalid_argument naming `format` when a side is outside
// 1..max_side or the pixel count is not width x height, so no writer ever
// reads past the pixel block.
void check_picture(const IndexedPicture& picture, int max_side, const char* format);

}  // namespace pictures
