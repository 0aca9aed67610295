// Whether a picture is another blown up by whole numbers: each of its
// pixels the index of the one it repeats. For the tests of captures made
// larger than the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline bool is_blown_up(const std::vector<std::uint8_t>& big, int big_width, int big_height,
                        const std::vector<std::uint8_t>& small, int small_width, int small_height) {
  if (small_width <= 0 || small_height <= 0 || big_width % small_width != 0 || big_height % small_height != 0) {
    return false;
  }
  const int across = big_width / small_width, down = big_height / small_height;
  if (big.size() != static_cast<std::size_t>(big_width) * big_height ||
      small.size() != static_cast<std::size_t>(small_width) * small_height) {
    return false;
  }
  for (int y = 0; y < big_height; ++y) {
    for (int x = 0; x < big_width; ++x) {
      if (big[static_cast<std::size_t>(y) * big_width + x] !=
          small[static_cast<std::size_t>(y / down) * small_width + x / across]) {
        return false;
      }
    }
  }
  return true;
}
