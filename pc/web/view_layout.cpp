// The page lays the screen out as the window does (pc/core/view.h):
// it asks here rather than keep a formula of its own.
#include <emscripten.h>

#include "pc/core/failure.h"
#include "pc/core/hardware.h"
#include "pc/core/settings.h"
#include "pc/core/view.h"

namespace {

// VGA_ASPECT as the machine reads it from the module's environment, which
// the page sets before anything is laid out; 4:3 while a malformed setting
// keeps the program from starting.
pc::Aspect page_aspect() {
  try {
    return pc::environment_settings().aspect;
  } catch (const pc::Failure&) {
    return pc::Aspect::screen_4_3;
  }
}

}  // namespace

// One figure of the layout of a `width` x `height` view in a look (its
// number, look.h's order): 0..3 the box's x, y, width and height, 4 and 5
// the whole-number prescale across and down, 6 and 7 the box's shape (4 x
// 3, or 8 x 5 for square pixels), whatever the view.
extern "C" EMSCRIPTEN_KEEPALIVE int view_layout(int width, int height, int figure, int look) {
  static const pc::Aspect aspect = page_aspect();
  const pc::Look shown = look >= 0 && look <= static_cast<int>(pc::Look::crt) ? static_cast<pc::Look>(look) : pc::Look::sharp;
  const pc::ViewBox box = pc::look_box(width, height, aspect, shown);
  const pc::ViewBox shape = pc::exact_box(0, 0, aspect);
  switch (figure) {
    case 0: return box.x;
    case 1: return box.y;
    case 2: return box.width;
    case 3: return box.height;
    case 4: return pc::prescale(box.width, pc::kScreenWidth);
    case 5: return pc::prescale(box.height, pc::kScreenHeight);
    case 6: return shape.width;
    case 7: return shape.height;
    default: return 0;
  }
}
