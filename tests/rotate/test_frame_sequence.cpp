#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "rotate/rotate.h"

namespace {

// The (Angle, Size) each of the first `frames` frames is drawn with, from the
// start-up values.
std::vector<std::pair<int, int>> frame_sequence(int frames) {
  Angle = 0;
  Size = 20;
  SizeDir = 1;
  std::vector<std::pair<int, int>> sequence;
  for (int i = 0; i < frames; ++i) {
    Next_Angle_And_Size();
    sequence.emplace_back(Angle, Size);
  }
  return sequence;
}

TEST(FrameSequence, AngleAndSizeOfNumberedFrames) {
  const auto sequence = frame_sequence(245);
  struct Expected {
    int frame, angle, size;
  };
  // Size climbs 21..141, turns after reaching 141, falls to 19, turns back.
  const Expected expected[] = {
      {1, 4, 21},     {2, 8, 22},     {3, 12, 23},    {89, 356, 109}, {90, 0, 110},
      {120, 120, 140}, {121, 124, 141}, {122, 128, 140}, {243, 252, 19}, {244, 256, 20},
      {245, 260, 21},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.frame);
    EXPECT_EQ(sequence[static_cast<std::size_t>(e.frame - 1)], std::make_pair(e.angle, e.size));
  }
}

TEST(FrameSequence, SizeStaysWithin19To141AndMovesOneAFrame) {
  const auto sequence = frame_sequence(1000);
  int previous = 20;
  for (const auto& [angle, size] : sequence) {
    EXPECT_GE(size, 19);
    EXPECT_LE(size, 141);
    EXPECT_EQ(std::abs(size - previous), 1);
    EXPECT_EQ(angle % 4, 0);
    previous = size;
  }
}

}  // namespace
