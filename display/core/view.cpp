#include "display/core/view.h"

#include <algorithm>

namespace pc {

ViewBox letterbox(int width, int height) {
  ViewBox box;
  // Each side rounded to the nearest whole pixel.
  if (width * 3 >= height * 4) {
    box.height = height;
    box.width = (height * 4 + 1) / 3;
  } else {
    box.width = width;
    box.height = (width * 3 + 2) / 4;
  }
  box.width = std::max(box.width, 1);
  box.height = std::max(box.height, 1);
  box.x = (width - box.width) / 2;
  box.y = (height - box.height) / 2;
  return box;
}

int prescale(int size, int source) { return std::max(1, (size + source - 1) / source); }

}  // namespace pc
