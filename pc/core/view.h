// How the 320 x 200 screen is laid out on a view of any size, by every
// front end alike (the window's GPU and CPU paths, the web page): at 4:3,
// each pixel 5 wide to 6 tall (or, asked for, at 16:10 with square pixels),
// in the largest such box centred in the view (the rest black), sharp as if
// each pixel were first repeated a whole number of times, just enough to
// cover the box, and then smoothed down.
#pragma once

#include "pc/core/look.h"

namespace pc {

enum class Aspect {
  screen_4_3,     // the PC's monitor: the 320 x 200 screen fills a 4:3 picture
  square_pixels,  // each pixel as wide as it is tall: 16:10
};

struct ViewBox {
  int x = 0, y = 0, width = 1, height = 1;
};

// The largest box of the aspect centred in a `width` x `height` view, each
// side rounded to the nearest whole pixel; at least 1 x 1.
ViewBox letterbox(int width, int height, Aspect aspect = Aspect::screen_4_3);

// The largest box of the aspect's exact shape (a whole number of 4 x 3, or
// 8 x 5, pixel units) within `width` x `height`; at least one unit.
ViewBox exact_box(int width, int height, Aspect aspect = Aspect::screen_4_3);

// The pixel look's box: the frame blown up by whole numbers, `across` times
// across and `down` times down, centred in the view: square pixels as large
// as fit, or for 4:3 the whole pair nearest 5 : 6 whose box fits (the
// largest `down` first; its `across` the one whose box comes nearest 4:3).
// A view too small for the frame at 1 x 1 gets the letterbox instead.
ViewBox pixel_box(int width, int height, Aspect aspect = Aspect::screen_4_3);

// The box a look shows the frame in: the pixel look's, or the letterbox.
ViewBox look_box(int width, int height, Aspect aspect, Look look);

// How many times each of `source` pixels is repeated to cover `size`: the
// least whole number that does, and at least 1.
int prescale(int size, int source);

}  // namespace pc
