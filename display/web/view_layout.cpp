// The page lays the screen out as the window does (display/core/view.h):
// it asks here rather than keep a formula of its own.
#include <emscripten.h>

#include "display/core/hardware.h"
#include "display/core/view.h"

// One figure of the layout of a `width` x `height` view: 0..3 the box's x,
// y, width and height, 4 and 5 the whole-number prescale across and down.
extern "C" EMSCRIPTEN_KEEPALIVE int view_layout(int width, int height, int figure) {
  const pc::ViewBox box = pc::letterbox(width, height);
  switch (figure) {
    case 0: return box.x;
    case 1: return box.y;
    case 2: return box.width;
    case 3: return box.height;
    case 4: return pc::prescale(box.width, pc::kScreenWidth);
    case 5: return pc::prescale(box.height, pc::kScreenHeight);
    default: return 0;
  }
}
