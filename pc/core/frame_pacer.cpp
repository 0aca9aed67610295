/*
 * Turns a rate into a period in clock ticks and moves one stored due time along by it.
 */
#include "pc/core/frame_pacer.h"

namespace pc {

namespace {

FramePacer::Clock::duration period_for(double presents_per_second) {
  // Negated so that NaN counts as unlimited too.
  if (!(presents_per_second > 0)) return FramePacer::Clock::duration::zero();
  const std::chrono::duration<double> seconds(1.0 / presents_per_second);
  if (seconds >= FramePacer::kLongestPeriod) return FramePacer::kLongestPeriod;
  return std::chrono::ceil<FramePacer::Clock::duration>(seconds);
}

}  // namespace

FramePacer::FramePacer(double presents_per_second) : period_(period_for(presents_per_second)) {}

std::optional<FramePacer::Clock::time_point> FramePacer::hold_until(Clock::time_point now) {
  if (period_ == Clock::duration::zero()) return std::nullopt;
  // With a 20 ms period, a present at 0 goes at once, one at 5 waits until 20 and sets 40; one at
  // 50 is late, goes at once and sets 70.
  if (next_ && now < *next_) {
    const Clock::time_point due = *next_;
    next_ = due + period_;
    return due;
  }
  next_ = now + period_;
  return std::nullopt;
}

}  // namespace pc
