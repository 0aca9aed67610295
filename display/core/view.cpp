/*
 * Fits a box of the chosen aspect into a view using whole-number arithmetic alone, either filling
 * the view or keeping the exact shape.
 */
#include "display/core/view.h"

#include <algorithm>

namespace pc {

namespace {

// The box's width : height.
struct Shape {
  int across, down;
};
Shape shape_of(Aspect aspect) { return aspect == Aspect::square_pixels ? Shape{8, 5} : Shape{4, 3}; }

}  // namespace

ViewBox letterbox(int width, int height, Aspect aspect) {
  const auto [across, down] = shape_of(aspect);
  ViewBox box;
  // Each side rounded to the nearest whole pixel.
  if (width * down >= height * across) {
    box.height = height;
    // Adding half the divisor rounds to nearest: a 1000 x 500 view at 4:3 gives 4003 / 6 = 667.
    box.width = (height * across * 2 + down) / (down * 2);
  } else {
    box.width = width;
    box.height = (width * down * 2 + across) / (across * 2);
  }
  box.width = std::max(box.width, 1);
  box.height = std::max(box.height, 1);
  box.x = (width - box.width) / 2;
  box.y = (height - box.height) / 2;
  return box;
}

ViewBox exact_box(int width, int height, Aspect aspect) {
  const auto [across, down] = shape_of(aspect);
  // Both divisions round down, so the box always fits: 1000 x 500 at 4:3 has 166 units, 664 x 498.
  const int units = std::max(1, std::min(width / across, height / down));
  return ViewBox{0, 0, units * across, units * down};
}

// Division rounded up: 1000 over 320 gives 4.
int prescale(int size, int source) { return std::max(1, (size + source - 1) / source); }

}  // namespace pc
