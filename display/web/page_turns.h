// A program in a web page runs inside the page's own event loop: whenever
// it would block or has run for a while it hands the page its turn, and
// goes on at an animation frame. A hidden page gets no animation frames, so
// there the program does not run at all.
#pragma once

namespace pc {

// Hands the page a turn when the program has held it for more than a few
// milliseconds, so an unlimited frame rate keeps the page responsive.
void let_page_breathe();

}  // namespace pc
