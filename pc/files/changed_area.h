// Where one frame differs from the one before: what a GIF's or an APNG's
// next image needs to hold.
#pragma once

#include <cstdint>

namespace pc {

struct Rectangle {
  int left = 0, top = 0, width = 0, height = 0;
};

// The smallest rectangle holding every pixel of two 320 x 200 frames that
// differs; empty (width 0) when none does.
Rectangle changed_area(const std::uint8_t* before, const std::uint8_t* after);

}  // namespace pc
