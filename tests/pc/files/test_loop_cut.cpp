// Cutting a run's frames to one loop: which frames reach the recorders, in
// which order and under which numbers, and where the run is switched off.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "pc/core/switch_off.h"
#include "pc/files/background_output.h"
#include "pc/files/loop_cut.h"

namespace {

using Pixels = std::array<std::uint8_t, pc::kFrameBytes>;

// What a recorder behind the cut is shown: each frame's first pixel (the
// frames here are one value all over) and number.
class Seen : public pc::Output {
 public:
  explicit Seen(std::vector<std::pair<int, long>>& log, bool& finished) : log_(log), finished_(finished) {}
  void show(const pc::Frame& frame) override { log_.emplace_back(frame.pixels[0], frame.number); }
  void finish() override { finished_ = true; }

 private:
  std::vector<std::pair<int, long>>& log_;
  bool& finished_;
};

struct CutRun {
  std::vector<std::pair<int, long>> seen;
  bool finished = false;
  long switched_off_at = 0;  // the frame shown when it switched off; 0: never
};

// Shows frames 1..`count`, frame n all of value `value(n)`, to a cut;
// `queued`, to a recorder behind a queue (as an encoder is), which takes
// the frames held as they are.
CutRun run(pc::LoopEnd loop, long count, const std::function<int(long)>& value, int step = 1, bool queued = false) {
  CutRun r;
  std::vector<std::unique_ptr<pc::Output>> recorders;
  auto seen = std::make_unique<Seen>(r.seen, r.finished);
  if (queued) {
    recorders.push_back(std::make_unique<pc::BackgroundOutput>(std::move(seen)));
  } else {
    recorders.push_back(std::move(seen));
  }
  pc::LoopCut cut(loop, std::move(recorders), step);
  std::array<pc::Rgb, 256> colours{};  // a grey ramp: each value its own colour
  for (int i = 0; i < 256; ++i) colours[i] = pc::Rgb{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0};
  Pixels pixels{};
  try {
    for (long n = 1; n <= count; ++n) {
      pixels.fill(static_cast<std::uint8_t>(value(n)));
      cut.show(pc::Frame{pixels, colours, n});
    }
  } catch (const pc::SwitchOff& off) {
    EXPECT_EQ(off.status, 0);
    // Behind a queue, the frames reach the recorder later: only that it switched off.
    r.switched_off_at = queued ? 1 : static_cast<long>(r.seen.size());
  }
  if (r.switched_off_at == 0) r.switched_off_at = -1;
  cut.finish();
  return r;
}

std::vector<std::pair<int, long>> frames(long first, long last, const std::function<int(long)>& value) {
  std::vector<std::pair<int, long>> out;
  for (long n = first; n <= last; ++n) out.emplace_back(value(n), n);
  return out;
}

TEST(LoopCut, EndsBeforeThePictureStartsAgainThoughOneFrameLikeTheFirstComesEarlier) {
  // A cycle of 200 frames; frame 90 looks like frame 1 and then goes on
  // otherwise, as torvex's frame 361 does.
  const auto value = [](long n) {
    const long at = (n - 1) % 200;
    return at == 89 ? 1 : static_cast<int>(at + 1) % 256;
  };
  ASSERT_EQ(value(1), value(90));
  for (const bool queued : {false, true}) {
    SCOPED_TRACE(queued ? "queued" : "direct");
    const CutRun r = run({}, 1000, value, 1, queued);
    EXPECT_EQ(r.seen, frames(1, 200, value));
    EXPECT_GT(r.switched_off_at, 0);
    EXPECT_TRUE(r.finished);
  }
}

TEST(LoopCut, APictureThatNeverRepeatsKeepsEveryFrameEvenThoseHeldBack) {
  // Frame 1 comes back at the end, but not what follows it.
  const auto value = [](long n) { return n <= 255 ? static_cast<int>(n) : n == 300 ? 1 : 0; };
  const CutRun r = run({}, 300, value);
  EXPECT_EQ(r.switched_off_at, -1);
  EXPECT_EQ(r.seen, frames(1, 300, value));
}

TEST(LoopCut, WithinNFramesTakesTheSpanWhoseNextFrameIsItsFirstNumberedFromOne) {
  // Steps of 4 values: the frame after a span of 37 is its first again
  // only from frame 5 on (the first four are a fade in).
  const auto value = [](long n) { return n <= 4 ? 250 : static_cast<int>((n - 5) % 37) * 4; };
  for (const bool queued : {false, true}) {
    SCOPED_TRACE(queued ? "queued" : "direct");
    const CutRun r = run({60}, 100, value, 1, queued);
    ASSERT_EQ(r.seen.size(), 37u);
    for (std::size_t i = 0; i < r.seen.size(); ++i) EXPECT_EQ(r.seen[i].second, static_cast<long>(i) + 1);
    // Every step, the seam too, is one step of the cycle.
    for (std::size_t i = 0; i < r.seen.size(); ++i) {
      const int next = r.seen[(i + 1) % r.seen.size()].first;
      EXPECT_EQ((r.seen[i].first + 4) % 148, next) << i;
    }
    EXPECT_EQ(r.switched_off_at, queued ? 1 : 37);
  }
}

TEST(LoopCut, ARunEndedBeforeItsLoopStillRecordsWhatItShowedFromItsFirstFrame) {
  // Stopped (a key, a signal) after so few frames that no loop is found.
  const auto value = [](long n) { return static_cast<int>(n) * 10; };
  for (const pc::LoopEnd loop : {pc::LoopEnd{}, pc::LoopEnd{60}}) {
    for (const long count : {1L, 2L, 3L}) {
      SCOPED_TRACE("loop:" + std::to_string(loop.within) + ", " + std::to_string(count) + " frames");
      const CutRun r = run(loop, count, value);
      ASSERT_FALSE(r.seen.empty());
      EXPECT_EQ(r.seen.front(), std::make_pair(value(1), 1L));
      EXPECT_TRUE(r.finished);
    }
  }
}

TEST(LoopCut, WithinNFramesForEveryOtherFrameTakesAnEvenSpan) {
  // A cycle of 37 has no even span that meets itself: 74 does, as a GIF
  // that takes frames 1, 3, ..., 73 then 1 again steps evenly.
  const auto value = [](long n) { return static_cast<int>((n - 1) % 37) * 4; };
  const CutRun r = run({100}, 100, value, 2);
  EXPECT_EQ(r.seen.size(), 74u);
}

}  // namespace
