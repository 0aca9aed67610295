#include "pc/web/page_host.h"

#include <emscripten.h>

#include <chrono>

extern "C" {
// From canvas_library.js. Returns at the first animation frame stamped at or
// after `due_ms` (the clock of emscripten_get_now); 0 means the next one.
// Presents `period_ms` apart (0: unlimited) faster than two an animation
// frame (the PC sped up) wait through the page's tasks instead.
void canvas_wait_until(double due_ms, double period_ms);
double canvas_last_turn();
}

namespace pc {

namespace {

// How long a program may hold the page before it gives a turn.
constexpr double kLongestTurnMs = 10;

}  // namespace

void PageHost::sleep_until(Clock::time_point due) {
  const auto now = Clock::now();
  if (due <= now) return;
  canvas_wait_until(emscripten_get_now() + std::chrono::duration<double, std::milli>(due - now).count(), period_ms_);
}

void PageHost::yield() {
  if (emscripten_get_now() - canvas_last_turn() >= kLongestTurnMs) canvas_wait_until(0, 0);
}

void PageHost::paced(Clock::duration period) { period_ms_ = std::chrono::duration<double, std::milli>(period).count(); }

}  // namespace pc
