#include "display/web/page_turns.h"

#include <emscripten.h>

#include <ctime>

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

void let_page_breathe() {
  if (emscripten_get_now() - canvas_last_turn() >= kLongestTurnMs) canvas_wait_until(0);
}

}  // namespace pc

// Every wait of the machine (the frame pacing, a key wait, a pause) is a
// sleep; in a page a blocking sleep would freeze the page and its clock, so
// here it hands the page its turns until the animation frame that is due.
extern "C" int nanosleep(const timespec* request, timespec* remaining) {
  const double ms = static_cast<double>(request->tv_sec) * 1e3 + static_cast<double>(request->tv_nsec) / 1e6;
  canvas_wait_until(emscripten_get_now() + ms);
  if (remaining) *remaining = timespec{};
  return 0;
}
