// A program in a web page runs inside the page's own event loop: whenever
// it would block or has run for a while it hands the page its turn, and
// goes on at an animation frame. A hidden page gets no animation frames, so
// there the program does not run at all. Built only with Emscripten.
#pragma once

#include "pc/core/host.h"

namespace pc {

class PageHost : public Host {
 public:
  // Hands the page its turns until the animation frame that is due: a
  // blocking sleep would freeze the page and its clock.
  void sleep_until(Clock::time_point due) override;
  // Hands the page a turn when the program has held it for more than a few
  // milliseconds, so an unlimited frame rate keeps the page responsive.
  void yield() override;
  void paced(Clock::duration period) override;

 private:
  double period_ms_ = 0;  // the machine's pace; 0: unlimited
};

}  // namespace pc
