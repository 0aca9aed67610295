#include "display/core/view.h"

#include <algorithm>

namespace pc {

ViewBox letterbox(int width, int height, Aspect aspect) {
  // The box's width : height.
  const int across = aspect == Aspect::square_pixels ? 8 : 4;
  const int down = aspect == Aspect::square_pixels ? 5 : 3;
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

int prescale(int size, int source) { return std::max(1, (size + source - 1) / source); }

}  // namespace pc
