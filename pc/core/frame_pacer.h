// Holds the presents to at most a given number a second. The schedule keeps
// to whole periods from the first present, so a late wake-up is not carried
// into the next frame (no drift), and a program that falls behind starts a
// fresh schedule rather than racing to catch up.
#pragma once

#include <chrono>
#include <optional>

namespace pc {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // A period longer than this (a rate below about one present a year) is cut
  // to it: the clock's arithmetic must not overflow, and no one waits longer.
  static constexpr Clock::duration kLongestPeriod = std::chrono::hours(24 * 365);

  // 0 (or less) means unlimited: no present ever waits.
  explicit FramePacer(double presents_per_second);

  // The shortest time between presents: 1/R rounded up to the clock's tick,
  // so the rate never comes out above R.
  Clock::duration period() const { return period_; }

  // Called at each present, made at `now`. Returns the moment the program may
  // go on, or nothing when it may go on at once (the first present always).
  std::optional<Clock::time_point> hold_until(Clock::time_point now);

  // Forgets the schedule (after a pause): the next present goes at once.
  void restart() { next_.reset(); }

 private:
  Clock::duration period_{};
  std::optional<Clock::time_point> next_;
};

}  // namespace pc
