// The largest picture rotate can spin without any of it leaving the screen.
#pragma once

namespace pictures {

struct Size2 {
  int width = 0;
  int height = 0;
};

// True when, in every frame of rotate's spin (the angle in steps of 4
// degrees, the zoom between 19 % and 141 %, the centre at (160, 100)), all
// four corners of the turned picture fall inside the 320 x 200 screen.
bool spin_stays_on_screen(int width, int height);

// The largest size of the given shape (aspect kept, at most 129 a side,
// the most that rotate's 16-bit arithmetic was made for) that stays on
// the screen for the whole spin.
Size2 fit_for_spin(int source_width, int source_height);

}  // namespace pictures
