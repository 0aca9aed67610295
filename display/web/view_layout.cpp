// The page lays the screen out as the window does (display/core/view.h):
// it asks here rather than keep a formula of its own.
#include <emscripten.h>

#include "display/core/hardware.h"
#include "display/core/view.h"

// One figure of the layout of a `width` x `height` view in a look (its
// number, look.h's order): 0..3 the box's x, y, width and height, 4 and 5
// the whole-number prescale across and down.
extern "C" EMSCRIPTEN_KEEPALIVE int view_layout(int width, int height, int figure, int look) {
  const pc::Look shown = look >= 0 && look <= static_cast<int>(pc::Look::crt) ? static_cast<pc::Look>(look) : pc::Look::sharp;
  const pc::ViewBox box = pc::look_box(width, height, pc::Aspect::screen_4_3, shown);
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
