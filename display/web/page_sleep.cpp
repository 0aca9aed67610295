// A blocking sleep in a web page would freeze the page and its clock; here
// it hands the page its turn instead, until the animation frame that is
// due. Every wait of the machine goes through this.
#include <emscripten.h>

#include <ctime>

#include "canvas_screen.h"

extern "C" int nanosleep(const timespec* request, timespec* remaining) {
  const double ms = static_cast<double>(request->tv_sec) * 1e3 + static_cast<double>(request->tv_nsec) / 1e6;
  pc::wait_for_animation_frame(emscripten_get_now() + ms);
  if (remaining) *remaining = timespec{};
  return 0;
}
