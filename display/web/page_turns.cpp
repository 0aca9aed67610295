#include "display/web/page_turns.h"

#include <emscripten.h>

#include <chrono>

extern "C" {
// From canvas_library.js. Returns at the first animation frame stamped at or
// after `due_ms` (the clock of emscripten_get_now); 0 means the next one.
void canvas_wait_until(double due_ms);
double canvas_last_turn();
}

namespace pc {

namespace {

// How long a program may hold the page before it gives a turn.
constexpr double kLongestTurnMs = 10;

}  // namespace

void PageTurns::sleep_until(Clock::time_point due) {
  const auto now = Clock::now();
  if (due <= now) return;
  canvas_wait_until(emscripten_get_now() + std::chrono::duration<double, std::milli>(due - now).count());
}

void PageTurns::yield() {
  if (emscripten_get_now() - canvas_last_turn() >= kLongestTurnMs) canvas_wait_until(0);
}

}  // namespace pc
