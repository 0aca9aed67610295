// The page lays the screen out as the window does (pc/core/view.h):
// it asks here rather than keep a formula of its own.
#include <emscripten.h>

#include "pc/core/failure.h"
#include "pc/core/hardware.h"
#include "pc/core/settings.h"
#include "pc/core/view.h"
#include "pc/web/page_orders.h"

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

// One figure of the layout of a `width` x `height` view in a look (their
// numbers as page_orders gives them, LayoutFigure's and Look's orders): the
// box's x, y, width and height, the whole-number prescale across and down,
// and the box's shape (4 x 3, or 8 x 5 for square pixels) whatever the view.
extern "C" EMSCRIPTEN_KEEPALIVE int view_layout(int width, int height, int figure, int look) {
  static const pc::Aspect aspect = page_aspect();
  const pc::Look shown = look >= 0 && look <= static_cast<int>(pc::Look::crt) ? static_cast<pc::Look>(look) : pc::Look::sharp;
  const pc::ViewBox box = pc::look_box(width, height, aspect, shown);
  const pc::ViewBox shape = pc::exact_box(0, 0, aspect);
  switch (static_cast<pc::LayoutFigure>(figure)) {
    case pc::LayoutFigure::x: return box.x;
    case pc::LayoutFigure::y: return box.y;
    case pc::LayoutFigure::width: return box.width;
    case pc::LayoutFigure::height: return box.height;
    case pc::LayoutFigure::prescale_across: return pc::prescale(box.width, pc::kScreenWidth);
    case pc::LayoutFigure::prescale_down: return pc::prescale(box.height, pc::kScreenHeight);
    case pc::LayoutFigure::shape_across: return shape.width;
    case pc::LayoutFigure::shape_down: return shape.height;
  }
  return 0;
}
