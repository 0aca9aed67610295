/*
 * Works out where the frame goes in a view, in whole pixels. look_box picks between pixel_box,
 * which enlarges by whole numbers, and letterbox, which fills the view in one direction and is
 * also pixel_box's fallback.
 */
#include "pc/core/view.h"

#include <algorithm>
#include <cmath>

#include "pc/core/hardware.h"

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
  // 640 x 400 at 4:3 gives min(160, 133) = 133 units, a box of 532 x 399. A view under one unit
  // still gets one, larger than itself.
  const int units = std::max(1, std::min(width / across, height / down));
  return ViewBox{0, 0, units * across, units * down};
}

ViewBox pixel_box(int width, int height, Aspect aspect) {
  int across = 0, down = 0;
  if (aspect == Aspect::square_pixels) {
    across = down = std::min(width / kScreenWidth, height / kScreenHeight);
  } else {
    // Off from 4:3 by a ratio, the same either way.
    const auto off = [](int a, int d) { return std::abs(std::log(a * kScreenWidth * 3.0 / (d * kScreenHeight * 4.0))); };
    for (down = height / kScreenHeight; down >= 1; --down) {
      // The division rounds down, so the best `across` is this or one more. For 1920 x 1080,
      // `down` is 5 and the candidates are 4 and 5; 4 is nearer, giving 1280 x 1000.
      const int nearest = down * 5 / 6;
      for (const int a : {nearest, nearest + 1}) {
        if (a < 1 || a * kScreenWidth > width) continue;
        if (across == 0 || off(a, down) < off(across, down)) across = a;
      }
      if (across != 0) break;
    }
  }
  if (across < 1 || down < 1) return letterbox(width, height, aspect);
  const int w = across * kScreenWidth, h = down * kScreenHeight;
  return ViewBox{(width - w) / 2, (height - h) / 2, w, h};
}

ViewBox look_box(int width, int height, Aspect aspect, Look look) {
  return look == Look::pixel ? pixel_box(width, height, aspect) : letterbox(width, height, aspect);
}

// Rounds up: 533 over 320 pixels needs 2 repeats.
int prescale(int size, int source) { return std::max(1, (size + source - 1) / source); }

}  // namespace pc
