#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "torvex/graphics.h"
#include "torvex/render.h"
#include "tests/torvex/torvex_fixtures.h"
#include "torvex/trig.h"

namespace {

constexpr int kSide = 64;

// Texel (r, c) of the 64 x 64 source: never 0, and for one column every
// row has its own value (64 and 251 share no factor).
std::uint8_t texel(int r, int c) { return static_cast<std::uint8_t>((r * 64 + c) % 251 + 1); }

class RotateTexture : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    Make_Trig_Tables();
    Set_Active_Page(1);
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c) source_[static_cast<std::size_t>(r * kSide + c)] = texel(r, c);
  }
  void draw(int width, int height, int degrees) {
    Rotate_Texture(source_.data(), kSide, kSide, static_cast<std::int16_t>(width),
                   static_cast<std::int16_t>(height), 160, 100, static_cast<std::int16_t>(degrees));
  }
  std::uint8_t at(int x, int y) const { return Pages[1][y * Page_Width + x]; }
  bool page_blank() const { return std::all_of(Pages[1], Pages[1] + Page_Bytes, [](std::uint8_t b) { return b == 0; }); }

  std::vector<std::uint8_t> source_ = std::vector<std::uint8_t>(kSide * kSide);
};

// The texel a line's pixel shows at Path_Index p of 64 steps: the index
// rule p * 64 / 64, with the end point showing the last texel.
int along(int p) { return std::min(p, 63); }

TEST_F(RotateTexture, UprightAtZeroDegreesIsHalfTurned) {
  // Start (192, 132), End (128, 132), Far (128, 68): line i is row 132 - i
  // from column 192 to 128, carrying source row i.
  draw(64, 64, 0);
  for (int y = 0; y < Page_Height; ++y) {
    for (int x = 0; x < Page_Width; ++x) {
      const bool inside = x >= 128 && x <= 192 && y >= 69 && y <= 132;
      const int expected = inside ? texel(132 - y, along(192 - x)) : 0;
      ASSERT_EQ(at(x, y), expected) << "at (" << x << ", " << y << ")";
    }
  }
}

TEST_F(RotateTexture, QuarterTurnMakesColumns) {
  // Start (128, 132), End (128, 68), Far (192, 68): line i is column
  // 128 + i from row 132 up to 68, carrying source row i.
  draw(64, 64, 90);
  for (int y = 0; y < Page_Height; ++y) {
    for (int x = 0; x < Page_Width; ++x) {
      const bool inside = x >= 128 && x <= 191 && y >= 68 && y <= 132;
      const int expected = inside ? texel(x - 128, along(132 - y)) : 0;
      ASSERT_EQ(at(x, y), expected) << "at (" << x << ", " << y << ")";
    }
  }
}

TEST_F(RotateTexture, CornersTruncateTowardZero) {
  // 45 degrees (c = s = 90), halves 6: Start (160, 108), End (152, 100),
  // Far (160, 92), Scan_Step (8, -8). Lines 0 and 1 share the offset (0, 0),
  // so line 1 (source row 4) is the one left; the last line, 12, is shifted
  // by (7, -7) and carries row 59. A floor would put End at x = 151.
  draw(13, 13, 45);
  EXPECT_EQ(at(160, 108), texel(4, 0));
  EXPECT_EQ(at(152, 100), texel(4, 63));
  EXPECT_EQ(at(151, 100), 0);
  EXPECT_EQ(at(167, 101), texel(59, 0));
  EXPECT_EQ(at(159, 93), texel(59, 63));
  EXPECT_EQ(at(160, 92), 0);  // the far edge is not drawn
}

TEST_F(RotateTexture, SourceRowsSpreadOverTheLines) {
  // At 0 degrees with Width 64, line i of Height h lies on row
  // 100 + h/2 - (h/2*2) * i / h, starting at column 192 with texel 0.
  const int rows_for_12[] = {0, 5, 10, 16, 21, 26, 32, 37, 42, 48, 53, 58};
  draw(64, 12, 0);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(at(192, 106 - i), texel(rows_for_12[i], 0)) << "line " << i;

  Clear_Page(1);
  draw(64, 128, 0);
  for (int i = 0; i < 128; ++i) EXPECT_EQ(at(192, 164 - i), texel(i / 2, 0)) << "line " << i;
}

TEST_F(RotateTexture, ProgramSizesStayWellInsideThePage) {
  // Every pixel lies within columns 70..250 and rows 10..190.
  auto blank = [](const std::uint8_t* from, const std::uint8_t* to) {
    return std::all_of(from, to, [](std::uint8_t b) { return b == 0; });
  };
  for (int side : {12, 13, 64, 127, 128}) {
    for (int degrees = 0; degrees < 360; ++degrees) {
      Clear_Page(1);
      draw(side, side, degrees);
      for (int y = 0; y < Page_Height; ++y) {
        const std::uint8_t* line = Pages[1] + y * Page_Width;
        const bool outside = y < 10 || y > 190 ? !blank(line, line + Page_Width)
                                               : !blank(line, line + 70) || !blank(line + 251, line + Page_Width);
        ASSERT_FALSE(outside) << "side " << side << ", " << degrees << " degrees, row " << y;
      }
    }
  }
}

TEST_F(RotateTexture, NothingDrawnForAnglesOffTheTablesOrNoHeight) {
  const struct {
    int width, height, degrees;
  } cases[] = {{64, 64, 360}, {64, 64, -1}, {64, 64, -32768}, {64, 0, 0}, {64, -5, 0}};
  for (const auto& c : cases) {
    draw(c.width, c.height, c.degrees);
    EXPECT_TRUE(page_blank()) << "height " << c.height << ", " << c.degrees << " degrees";
  }
}

}  // namespace
