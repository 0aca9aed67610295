/*
 * Draws single lines of texels with Texture_Line onto page 1 and checks the bytes left there.
 * Source rows hold no zeros and the page starts at zero, so a nonzero byte marks a written pixel.
 * Tests therefore check chosen pixels by value, then count the nonzero bytes to catch strays. The
 * cases go from short hand-worked paths, through each direction around a centre, to extreme 16-bit
 * ends and an empty row.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "torvex/graphics.h"
#include "torvex/render.h"
#include "tests/torvex/torvex_fixtures.h"

namespace {

struct Pixel {
  // texel is the index into the source row; the byte expected on the page is derived from it.
  int x, y, texel;
};

struct LineCase {
  const char* name;
  int row_length;
  std::int16_t x1, y1, x2, y2;
  std::vector<Pixel> pixels;  // every pixel the line writes, any order
};

// Texel j of the source row shows as j + 1, so texel 0 differs from the
// untouched page.
std::vector<std::uint8_t> counting_row(int length) {
  // Lengths must stay at 255 or below: texel 255 would wrap to 0 and look like an unwritten pixel.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(length));
  for (int j = 0; j < length; ++j) row[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(j + 1);
  return row;
}

// A pixel written twice counts once.
int written_pixels(const std::uint8_t* page) {
  int count = 0;
  for (int i = 0; i < Page_Bytes; ++i) count += page[i] != 0;
  return count;
}

class TextureLine : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    // Texture_Line takes no page argument, so the page that at() reads has to be made active
    // first.
    Set_Active_Page(1);
  }
  std::uint8_t at(int x, int y) const { return Pages[1][y * Page_Width + x]; }
};

TEST_F(TextureLine, PathAndTexels) {
  // A line takes |dx| + |dy| steps, and step k shows texel k * length / steps. From (0, 0) to (3,
  // 1) that is 4 steps: step 1 gives 1 * 64 / 4 = 16, and the end's 64 is held to 63.
  const std::vector<LineCase> cases = {
      {"one diagonal step, corner pixel first", 64, 0, 0, 3, 1,
       {{0, 0, 0}, {1, 0, 16}, {2, 0, 32}, {2, 1, 48}, {3, 1, 63}}},
      {"the same line reversed", 64, 3, 1, 0, 0,
       {{3, 1, 0}, {2, 1, 16}, {2, 0, 32}, {1, 0, 48}, {0, 0, 63}}},
      {"45 degrees is x-major, a staircase", 64, 0, 0, 2, 2,
       {{0, 0, 0}, {1, 0, 16}, {1, 1, 32}, {2, 1, 48}, {2, 2, 63}}},
      {"an error term of 0 takes the minor step", 64, 0, 0, 2, 1,
       {{0, 0, 0}, {1, 0, 21}, {1, 1, 42}, {2, 1, 63}}},
      {"horizontal", 64, 10, 5, 19, 5,
       {{10, 5, 0}, {11, 5, 7}, {12, 5, 14}, {13, 5, 21}, {14, 5, 28}, {15, 5, 35}, {16, 5, 42},
        {17, 5, 49}, {18, 5, 56}, {19, 5, 63}}},
      {"vertical, reversed, short row", 4, 7, 9, 7, 2,
       {{7, 9, 0}, {7, 8, 0}, {7, 7, 1}, {7, 6, 1}, {7, 5, 2}, {7, 4, 2}, {7, 3, 3}, {7, 2, 3}}},
      {"steep, stepping left", 64, 4, 0, 2, 3,
       {{4, 0, 0}, {4, 1, 12}, {3, 1, 25}, {3, 2, 38}, {3, 3, 51}, {2, 3, 63}}},
      {"ends that coincide", 64, 5, 5, 5, 5, {{5, 5, 0}}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    Clear_Page(1);
    const std::vector<std::uint8_t> row = counting_row(c.row_length);
    Texture_Line(row.data(), static_cast<std::int16_t>(c.row_length), c.x1, c.y1, c.x2, c.y2);
    for (const Pixel& p : c.pixels) {
      EXPECT_EQ(at(p.x, p.y), p.texel + 1) << "at (" << p.x << ", " << p.y << ")";
    }
    // The listed pixels are distinct and nonzero, so an equal count means nothing else was
    // written.
    EXPECT_EQ(written_pixels(Pages[1]), static_cast<int>(c.pixels.size()));
  }
}

TEST_F(TextureLine, EveryDirectionWritesTotalPlusOnePixelsEndToEnd) {
  const std::vector<std::uint8_t> row = counting_row(64);
  constexpr int cx = 100, cy = 100;
  for (int ex = cx - 12; ex <= cx + 12; ++ex) {
    for (int ey = cy - 12; ey <= cy + 12; ++ey) {
      // With no steps, one pixel would have to show both the first and the last texel.
      if (ex == cx && ey == cy) continue;
      SCOPED_TRACE(testing::Message() << "to (" << ex << ", " << ey << ")");
      Clear_Page(1);
      Texture_Line(row.data(), 64, cx, cy, static_cast<std::int16_t>(ex), static_cast<std::int16_t>(ey));
      // Each step moves along one axis only: to (112, 95) it is 12 + 5 = 17 steps, 18 pixels.
      const int total = std::abs(ex - cx) + std::abs(ey - cy);
      EXPECT_EQ(written_pixels(Pages[1]), total + 1);
      EXPECT_EQ(at(cx, cy), 1);   // texel 0
      EXPECT_EQ(at(ex, ey), 64);  // the last texel
    }
  }
}

TEST_F(TextureLine, FarEndsAndALongRowDoNotOverflowTheTexelIndex) {
  // From (-32768, -32768) to (32767, 32767): Total 131070, a staircase where
  // (k, k) is Path_Index 2 (k + 32768) and (k + 1, k) the one after. With a
  // row of 32767 texels the product Path_Index x 32767 passes 2^31 from
  // (2, 1) on (65539 x 32767); the index is still 65539 x 32767 / 131070
  // = 16384. Texel j shows as j mod 251 + 1.
  std::vector<std::uint8_t> row(32767);
  for (std::size_t j = 0; j < row.size(); ++j) row[j] = static_cast<std::uint8_t>(j % 251 + 1);
  Texture_Line(row.data(), 32767, -32768, -32768, 32767, 32767);
  const Pixel expected[] = {{0, 0, 16383},   {1, 0, 16383},     {1, 1, 16384},
                            {2, 1, 16384},   {199, 199, 16483}, {200, 199, 16483}};
  for (const Pixel& p : expected) {
    EXPECT_EQ(at(p.x, p.y), p.texel % 251 + 1) << "at (" << p.x << ", " << p.y << ")";
  }
  // Column 200 is the furthest reached, so the page's height, not its width, ends the line.
  EXPECT_EQ(written_pixels(Pages[1]), 400);  // (k, k) and (k + 1, k) for rows 0..199
}

TEST_F(TextureLine, RowOfNoTexelsDrawsNothing) {
  // The null row also requires that no texel be read when the length is 0.
  Texture_Line(nullptr, 0, 0, 0, 10, 3);
  EXPECT_EQ(written_pixels(Pages[1]), 0);
}

}  // namespace
