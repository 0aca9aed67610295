// The largest picture rotate can spin without any of it leaving the screen.
//
// rotate draws a w x h picture at most at 141 %, W = w * 141 / 100 by
// H = h * 141 / 100, turned about (160, 100). Turned by a, the drawing is
// W |sin a| + H |cos a| rows tall, most when the diagonal stands upright,
// where it is sqrt(W^2 + H^2): the 200 rows hold a picture whose diagonal
// is at most 200 / 1.41 = 141.8, a square of 100. rotate gains a little:
// it halves the sides and truncates its corners toward the centre, and its
// angle moves in steps of 4 degrees, so 44 and 48 degrees come nearest the
// diagonal. Checking its own corner arithmetic over a whole cycle of its
// frames gives 102 x 102 for a square (103 leaves the screen), 114 x 86
// for 4:3 and 124 x 70 for 16:9.
#pragma once

namespace pictures {

struct Size2 {
  int width = 0;
  int height = 0;
};

// True when, in every frame of rotate's spin (the angle in steps of 4
// degrees, the zoom between 19 % and 141 %, the centre at (160, 100)), all
// four corners of the turned picture fall inside the screen.
bool spin_stays_on_screen(int width, int height);

// The largest size of the given shape (aspect kept, at most 129 a side,
// the most that rotate's 16-bit arithmetic was made for) that stays on
// the screen for the whole spin.
Size2 fit_for_spin(int source_width, int source_height);

}  // namespace pictures
