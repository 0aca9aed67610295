#include <gtest/gtest.h>

#include <vector>

#include "rotate/rotate.h"
#include "tests/rotate/rotate_fixtures.h"

namespace {

class RotateTest : public FrameTest {
 protected:
  std::vector<std::uint8_t> picture_ = pattern_picture(100, 100);
};

// c = 128, s = 0: corners (110, 150), (210, 150), (110, 50). Line TY runs
// along row 150 - TY from x = 210 to 110 and carries picture row TY, byte k
// at x = 210 - k; the far end (x = 110) shows the row's last byte.
TEST_F(RotateTest, AngleZeroShowsThePictureHalfTurned) {
  Rotate(picture_.data(), 100, 100, 100, 100, 160, 100, 0);
  for (int ty = 0; ty < 100; ++ty) {
    for (int k = 0; k < 100; ++k) ASSERT_EQ(at(210 - k, 150 - ty), pattern_byte(ty, k)) << ty << "," << k;
    ASSERT_EQ(at(110, 150 - ty), pattern_byte(ty, 99)) << ty;
  }
  EXPECT_EQ(lit_pixels(), 100 * 101);  // nothing outside rows 51..150, columns 110..210
}

// c = -127, s = 0: corners (209, 51), (111, 51), (209, 149). Row y = 51 + sy
// with sy = 98 * TY / 100, so TY pairs (0, 1) and (50, 51) share a row and the
// later one stays. Lines run x = 111..209 with byte k at x = 111 + k.
TEST_F(RotateTest, AngleHalfTurnShowsThePictureUpright) {
  Rotate(picture_.data(), 100, 100, 100, 100, 160, 100, 180);
  for (int sy = 0; sy <= 97; ++sy) {
    const int ty = sy == 0 ? 1 : sy <= 48 ? sy + 1 : sy == 49 ? 51 : sy + 2;
    const int y = 51 + sy;
    ASSERT_EQ(at(111, y), pattern_byte(ty, 0)) << y;
    ASSERT_EQ(at(160, y), pattern_byte(ty, 50)) << y;   // k = 49: 4900 / 98
    ASSERT_EQ(at(208, y), pattern_byte(ty, 98)) << y;   // k = 97: 9700 / 98
    ASSERT_EQ(at(209, y), pattern_byte(ty, 99)) << y;   // the far end
  }
  EXPECT_EQ(lit_pixels(), 98 * 99);  // rows 51..148, columns 111..209
}

// c = 127, s = 8: corners (108, 146), (206, 152), (114, 48). DeltaX = 6 and
// DeltaY = -98, so line 1 lies on line 0 and line 99 is moved by (5, -97).
TEST_F(RotateTest, AngleFourTurnsTheCornersClockwise) {
  Rotate(picture_.data(), 100, 100, 100, 100, 160, 100, 4);
  EXPECT_EQ(at(206, 152), pattern_byte(1, 0));
  EXPECT_EQ(at(108, 146), pattern_byte(1, 99));
  EXPECT_EQ(at(211, 55), pattern_byte(99, 0));
  EXPECT_EQ(at(113, 49), pattern_byte(99, 99));
  for (int x = 0; x < 320; ++x) {
    EXPECT_EQ(at(x, 48), 0) << x;  // the edge through corner 3 is not drawn
    EXPECT_EQ(at(x, 153), 0) << x;
  }
  for (int y = 0; y < 200; ++y) {
    EXPECT_EQ(at(107, y), 0) << y;
    EXPECT_EQ(at(212, y), 0) << y;
  }
}

// The picture's bytes are all non-zero, so fetching any of them would show.
TEST_F(RotateTest, NoLinesOrNoPictureRowsDrawNothing) {
  struct Case {
    const char* what;
    int old_h, h;
  };
  const Case cases[] = {{"drawn height 0", 100, 0}, {"picture without rows", 0, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rotate(picture_.data(), 100, c.old_h, 100, c.h, 160, 100, 4);
    EXPECT_EQ(lit_pixels(), 0);
  }
}

// The tables hold whole degrees 0..359; nothing else is looked up.
TEST_F(RotateTest, AnglesOffTheTablesDrawNothing) {
  for (std::int16_t degrees : {360, -1, 1000, -32768, 32767}) {
    SCOPED_TRACE(degrees);
    Rotate(picture_.data(), 100, 100, 100, 100, 160, 100, degrees);
    EXPECT_EQ(lit_pixels(), 0);
  }
}

// W of 0 or 1 gives HalfW = 0: at angle 0 corners 1 and 2 both lie at
// (160, 150), corner 3 at (160, 50), so line TY is the one point
// (160, 150 - TY), showing byte 0 of row TY.
TEST_F(RotateTest, WidthBelowTwoMakesEveryLineOnePoint) {
  for (int w : {0, 1}) {
    SCOPED_TRACE(w);
    std::fill(frame_.begin(), frame_.end(), 0);
    Rotate(picture_.data(), 100, 100, w, 100, 160, 100, 0);
    for (int ty = 0; ty < 100; ++ty) ASSERT_EQ(at(160, 150 - ty), pattern_byte(ty, 0)) << ty;
    EXPECT_EQ(lit_pixels(), 100);
  }
}

// 300 x 160 at angle 0: corners (10, 180), (310, 180), (10, 20). The row
// offsets (up to 159 * 300) and source products (up to 300 * 300) pass 32767,
// so 16-bit arithmetic would fetch the wrong bytes or read outside the picture.
TEST_F(RotateTest, WidePictureDrawsByTheFormulas) {
  const std::vector<std::uint8_t> wide = pattern_picture(300, 160);
  Rotate(wide.data(), 300, 160, 300, 160, 160, 100, 0);
  for (int ty = 0; ty < 160; ++ty) {
    for (int k = 0; k < 300; ++k) ASSERT_EQ(at(310 - k, 180 - ty), pattern_byte(ty, k)) << ty << "," << k;
    ASSERT_EQ(at(10, 180 - ty), pattern_byte(ty, 299)) << ty;
  }
  EXPECT_EQ(lit_pixels(), 160 * 301);
}

// At 141 % this picture overhangs the frame on every side at every angle;
// the picture is allocated to its exact size and the frame sits between
// guard bands, so any stray read or write shows (under the sanitizer too).
TEST(RotateLargePicture, StaysInsidePictureAndFrameAtEveryAngle) {
  Make_Sine_Cosine_Table();
  const std::vector<std::uint8_t> picture = pattern_picture(300, 200);
  constexpr std::size_t kGuard = 64000;
  std::vector<std::uint8_t> memory(kGuard + 64000 + kGuard, 0);
  Scr = memory.data() + kGuard;
  for (std::int16_t degrees = 0; degrees < 360; degrees = static_cast<std::int16_t>(degrees + 4)) {
    Rotate(picture.data(), 300, 200, 300 * 141 / 100, 200 * 141 / 100, 160, 100, degrees);
  }
  Scr = nullptr;
  for (std::size_t i = 0; i < kGuard; ++i) {
    ASSERT_EQ(memory[i], 0) << "below the frame at " << i;
    ASSERT_EQ(memory[kGuard + 64000 + i], 0) << "above the frame at " << i;
  }
}

class DrawFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    BitMap = picture_.data();
    BitMap_Width = 10;
    BitMap_Heigth = 5;
    Angle = 0;
  }
  void TearDown() override {
    BitMap = nullptr;
    FrameTest::TearDown();
  }
  std::vector<std::uint8_t> picture_ = pattern_picture(10, 5);
};

// 5 * 19 / 100 = 0 rows: only the background, and the frame is cleared first.
TEST_F(DrawFrameTest, PictureSquashedToNoRowsLeavesTheBackground) {
  std::fill(frame_.begin(), frame_.end(), 0xEE);
  Size = 19;
  Draw_Frame();
  EXPECT_EQ(lit_pixels(), 0);
}

// 10 x 5 at 20 % asks for 2 x 1: corners (159, 100) and (161, 100); the one
// line carries row 0 from x = 161 (byte 0) over byte 1 * 10 / 2 = 5 to byte 9.
TEST_F(DrawFrameTest, DrawnSizeIsThePictureSizeTimesSizePercent) {
  Size = 20;
  Draw_Frame();
  EXPECT_EQ(at(161, 100), pattern_byte(0, 0));
  EXPECT_EQ(at(160, 100), pattern_byte(0, 5));
  EXPECT_EQ(at(159, 100), pattern_byte(0, 9));
  EXPECT_EQ(lit_pixels(), 3);
}

}  // namespace
