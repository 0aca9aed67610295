/*
 * Skips equal rows whole and scans each differing row inwards from both ends, widening the bounds
 * as it goes.
 */
#include "pc/files/changed_area.h"

#include <algorithm>

#include "pc/core/hardware.h"

namespace pc {

Rectangle changed_area(const std::uint8_t* before, const std::uint8_t* after) {
  int top = kScreenHeight, bottom = -1, left = kScreenWidth, right = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* a = before + y * kScreenWidth;
    const std::uint8_t* b = after + y * kScreenWidth;
    if (std::equal(a, a + kScreenWidth, b)) continue;
    top = std::min(top, y);
    bottom = y;
    // Neither scan needs a bounds check: this row is known to differ somewhere.
    int x = 0;
    while (a[x] == b[x]) ++x;
    left = std::min(left, x);
    x = kScreenWidth - 1;
    while (a[x] == b[x]) --x;
    right = std::max(right, x);
  }
  if (bottom < 0) return {};
  // Both ends are inclusive: one changed pixel at (5, 7) gives {5, 7, 1, 1}.
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace pc
