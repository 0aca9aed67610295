/*
 * Widens each source row once, then copies the widened row for the repeats below it.
 */
#include "pc/files/blow_up.h"

#include <algorithm>
#include <cstring>

namespace pc {

void blow_up(const std::uint8_t* pixels, int width, int height, int pitch, Scale scale, std::uint8_t* out) {
  const std::size_t out_width = static_cast<std::size_t>(width) * scale.across;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * pitch;
    // At 4 x 6 a row of 320 becomes 1280 wide, so source row 1 starts at 1 * 6 * 1280 = 7680.
    std::uint8_t* first = out + static_cast<std::size_t>(y) * scale.down * out_width;
    if (scale.across == 1) {
      std::memcpy(first, row, static_cast<std::size_t>(width));
    } else {
      std::uint8_t* at = first;
      for (int x = 0; x < width; ++x, at += scale.across) std::memset(at, row[x], static_cast<std::size_t>(scale.across));
    }
    // Counts from 1 because the first row is already written; a `down` of 1 copies nothing.
    for (int copy = 1; copy < scale.down; ++copy) std::memcpy(first + copy * out_width, first, out_width);
  }
}

std::vector<std::uint8_t> blown_up(const std::uint8_t* pixels, int width, int height, int pitch, Scale scale) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * scale.across * height * scale.down);
  blow_up(pixels, width, height, pitch, scale, out.data());
  return out;
}

}  // namespace pc
