/*
 * Checks where a copied line and a single point land in a 320 x 200 frame, byte by byte. The table
 * of short lines pairs each drawn point with the row byte it must show, and the fixture's frame is
 * read back in full, so a surplus point fails as well as a missing one. A long line then covers
 * large products, and the point test swaps in its own guarded memory through the global Scr.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "rotate/rotate.h"
#include "tests/rotate/rotate_fixtures.h"

namespace {

using Point = std::pair<int, int>;

// Row byte k is 10 + k, so a lit pixel tells which byte it shows.
struct LineCase {
  const char* what;
  int w;
  int x1, y1, x2, y2;
  std::map<Point, int> shown;  // point -> row byte index
};

// The byte shown at a position is position * w / length, held to the last byte, where length is
// |dx| + |dy|. From (0, 0) to (3, 1) with w = 4 that gives 0, 1, 2, 3, and 16 / 4 = 4 is held to
// 3.
const std::vector<LineCase>& line_cases() {
  static const std::vector<LineCase> cases = {
      {"x-major, 4 steps over a 4-byte row", 4, 0, 0, 3, 1,
       {{{0, 0}, 0}, {{1, 0}, 1}, {{2, 0}, 2}, {{2, 1}, 3}, {{3, 1}, 3}}},
      {"same line given backwards: start point shows byte 0", 4, 3, 1, 0, 0,
       {{{3, 1}, 0}, {{2, 1}, 1}, {{2, 0}, 2}, {{1, 0}, 3}, {{0, 0}, 3}}},
      {"equal extents are x-major", 4, 0, 0, 2, 2,
       {{{0, 0}, 0}, {{1, 0}, 1}, {{1, 1}, 2}, {{2, 1}, 3}, {{2, 2}, 3}}},
      {"error term 0 takes the minor step", 3, 0, 0, 2, 1,
       {{{0, 0}, 0}, {{1, 0}, 1}, {{1, 1}, 2}, {{2, 1}, 2}}},
      {"y-major diagonal: extra point at new y, old x", 3, 0, 0, 1, 2,
       {{{0, 0}, 0}, {{0, 1}, 1}, {{1, 1}, 2}, {{1, 2}, 2}}},
      {"vertical: 4 / 3 and 8 / 3 truncate", 4, 0, 0, 0, 3,
       {{{0, 0}, 0}, {{0, 1}, 1}, {{0, 2}, 2}, {{0, 3}, 3}}},
      {"stretching a 2-byte row over 5 points", 2, 0, 0, 4, 0,
       {{{0, 0}, 0}, {{1, 0}, 0}, {{2, 0}, 1}, {{3, 0}, 1}, {{4, 0}, 1}}},
      {"y-major upward line drawn from its lower-y end", 4, 1, 3, 0, 0,
       {{{1, 3}, 0}, {{1, 2}, 1}, {{0, 2}, 2}, {{0, 1}, 3}, {{0, 0}, 3}}},
      {"ends coincide: one point showing byte 0", 4, 5, 5, 5, 5, {{{5, 5}, 0}}},
      {"a row of width 0 draws nothing", 0, 0, 0, 3, 1, {}},
  };
  return cases;
}

class LineCopyTest : public FrameTest {};

TEST_F(LineCopyTest, PointsAndTheBytesTheyShow) {
  // The row keeps four bytes even where a case passes a smaller width, so fetching past that width
  // would show as index 2 or 3. No byte is 0, which stands for an undrawn pixel.
  const std::vector<std::uint8_t> row = {10, 11, 12, 13};
  for (const LineCase& c : line_cases()) {
    SCOPED_TRACE(c.what);
    std::fill(frame_.begin(), frame_.end(), 0);
    Line_Copy(row.data(), c.w, c.x1, c.y1, c.x2, c.y2);
    std::map<Point, int> shown;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (at(x, y) != 0) shown[{x, y}] = at(x, y) - 10;
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(LineCopyTest, AWideRowAlongALongLineShowsTheBytesOfTheExactRule) {
  // Position x 65535 passes 2^31 within the frame here: the byte shown must
  // still be position * W / length, worked out without overflow.
  constexpr int kWidth = 65535;
  constexpr int kLength = 69999;
  std::vector<std::uint8_t> row(kWidth);
  // Values run from 1 to 251, so a pixel left at 0 cannot match.
  for (int k = 0; k < kWidth; ++k) row[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k % 251 + 1);
  Line_Copy(row.data(), kWidth, 0, 0, kLength, 0);
  // Points past x = 319 wrap onto the rows below, as PutPixel stores them.
  for (long x = 0; x < 64000; ++x) {
    // At x = 32769 the product is 2147516415, just past 2^31, and the byte is 30679.
    const long byte = x * kWidth / kLength;
    ASSERT_EQ(frame_[static_cast<std::size_t>(x)], row[static_cast<std::size_t>(byte)]) << "x = " << x;
  }
}

TEST(PutPixel, StoresAtYTimes320PlusXAndDropsPointsOutsideTheFrame) {
  // A guard band either side of the frame catches stray writes even
  // without the address sanitizer.
  constexpr std::size_t kGuard = 4096;
  std::vector<std::uint8_t> memory(kGuard + 64000 + kGuard, 0);
  Scr = memory.data() + kGuard;

  struct Case {
    int x, y;
    long index;  // -1: dropped
  };
  // What decides is the index y * 320 + x, not each coordinate: (-70000, 400) gives 128000 - 70000
  // = 58000 and is stored, while (320, 199) gives 64000, one past the end.
  const Case cases[] = {
      {0, 0, 0},         {319, 199, 63999}, {0, 1, 320},     {-1, 1, 319},
      {330, 0, 330},     {-1, 0, -1},       {0, 200, -1},    {320, 199, -1},
      {0, -1, -1},       {100000, 0, -1},   {0, -100000, -1}, {-70000, 400, 58000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    std::fill(memory.begin(), memory.end(), 0);
    PutPixel(c.x, c.y, 7);
    std::vector<std::uint8_t> expected(memory.size(), 0);
    if (c.index >= 0) expected[kGuard + static_cast<std::size_t>(c.index)] = 7;
    EXPECT_EQ(memory, expected);
  }
  // Scr must not outlive the local memory it points into.
  Scr = nullptr;
}

}  // namespace
