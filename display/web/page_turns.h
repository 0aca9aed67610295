// A program in a web page runs inside the page's own event loop: whenever
// it would block or has run for a while it hands the page its turn, and
// goes on at an animation frame. A hidden page gets no animation frames, so
// there the program does not run at all.
#pragma once

namespace pc {

// Returns at the first animation frame stamped at or after `due_ms` (the
// clock of emscripten_get_now); 0 means the next one.
void wait_for_animation_frame(double due_ms);

// Hands the page a turn when the program has held it for more than a few
// milliseconds, so an unlimited frame rate keeps the page responsive.
void let_page_breathe();

}  // namespace pc
