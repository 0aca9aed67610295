// What the machine runs inside: a desktop process, whose waits are sleeps,
// or a web page, whose waits hand the page its turns. The machine is given
// its host when it is made and waits and yields through it alone.
#pragma once

#include <chrono>

namespace pc {

class Host {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~Host() = default;
  // Returns at `due` or soon after; at once when it has passed.
  virtual void sleep_until(Clock::time_point due) = 0;
  // After each present: a chance to let the host run (a page's turn).
  virtual void yield() {}
  // The shortest time between presents, whenever the machine sets it (0:
  // unlimited): a host that wakes with its display's frames wakes otherwise
  // where the pace is faster than those.
  virtual void paced(Clock::duration /*period*/) {}
};

// A process of its own: waits sleep the thread, yielding is not needed.
Host& sleeping_host();

}  // namespace pc
