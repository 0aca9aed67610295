// Frame pacing on a made-up clock: the times a present is held until, worked
// out from the rate by hand.
#include <gtest/gtest.h>

#include "pc/core/frame_pacer.h"

namespace {

using pc::FramePacer;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Any moment well after the clock's start will do.
const FramePacer::Clock::time_point t0 = FramePacer::Clock::time_point{} + std::chrono::hours(5);

TEST(FramePacer, PeriodIsOneOverTheRateRoundedUp) {
  EXPECT_EQ(FramePacer(4).period(), milliseconds(250));
  EXPECT_EQ(FramePacer(3).period(), nanoseconds(333'333'334));  // 333 333 333.3 ns
  // 70.086 x 14 268 185 ns is just over a second; one tick less is under it.
  EXPECT_EQ(FramePacer(70.086).period(), nanoseconds(14'268'185));
}

TEST(FramePacer, KeepsToTheScheduleWithoutDriftOrBursts) {
  FramePacer pacer(4);  // every 250 ms
  EXPECT_EQ(pacer.hold_until(t0), std::nullopt);  // the first present never waits
  EXPECT_EQ(pacer.hold_until(t0 + milliseconds(10)), t0 + milliseconds(250));
  // Woken 10 ms late: the next deadline stays on the 250 ms grid.
  EXPECT_EQ(pacer.hold_until(t0 + milliseconds(270)), t0 + milliseconds(500));
  // A frame that took too long goes on at once and starts a new grid...
  EXPECT_EQ(pacer.hold_until(t0 + milliseconds(900)), std::nullopt);
  // ...rather than letting the next ones through early to catch up.
  EXPECT_EQ(pacer.hold_until(t0 + milliseconds(1000)), t0 + milliseconds(1150));
}

TEST(FramePacer, UnlimitedNeverWaits) {
  for (double rate : {0.0, -1.0}) {
    FramePacer pacer(rate);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pacer.hold_until(t0), std::nullopt) << rate;
  }
}

TEST(FramePacer, TinyRatesWaitAtMostTheLongestPeriodAndNeverOverflow) {
  // 1e-13 a second is a period of 1e22 ns, past what the clock can hold.
  for (double rate : {1e-9, 1e-13, 1e-300, 4.9e-324}) {
    FramePacer pacer(rate);
    EXPECT_EQ(pacer.period(), FramePacer::kLongestPeriod) << rate;
    EXPECT_EQ(pacer.hold_until(t0), std::nullopt) << rate;
    EXPECT_EQ(pacer.hold_until(t0 + milliseconds(1)), t0 + std::chrono::hours(24 * 365)) << rate;
  }
}

TEST(FramePacer, HugeRatesHoldForAtMostOneTick) {
  FramePacer pacer(1e300);
  EXPECT_EQ(pacer.period(), nanoseconds(1));
  EXPECT_EQ(pacer.hold_until(t0), std::nullopt);
  EXPECT_EQ(pacer.hold_until(t0 + milliseconds(1)), std::nullopt);
}

}  // namespace
