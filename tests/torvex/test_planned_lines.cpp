// The planned drawing against the plain one: Texture_Line_Planned against
// Texture_Line line by line, and Rotate_Texture's two forms page by page
// over the program's whole cycle.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "torvex/graphics.h"
#include "torvex/planned_texture.h"
#include "torvex/render.h"
#include "tests/torvex/torvex_fixtures.h"
#include "torvex/trig.h"

namespace {

std::vector<std::uint8_t> page_copy() { return std::vector<std::uint8_t>(Pages[1], Pages[1] + Page_Bytes); }

class PlannedTexture : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    Make_Trig_Tables();
    Set_Active_Page(1);
    for (std::size_t i = 0; i < texels_.size(); ++i) texels_[i] = static_cast<std::uint8_t>(i % 251 + 1);
  }
  void TearDown() override {
    Plain_Texture_Lines = false;
    PagesTest::TearDown();
  }
  std::vector<std::uint8_t> texels_ = std::vector<std::uint8_t>(64 * 64);
};

struct Line {
  int length, dx, dy;
};

// The line of `length` texels of `row` from (x1, y1) to (x2, y2), drawn
// from a plan of it, leaves the page Texture_Line leaves.
void Expect_Planned_As_Plain(const std::uint8_t* row, int length, int x1, int y1, int x2, int y2) {
  const auto Length = static_cast<std::int16_t>(length);
  const auto X1 = static_cast<std::int16_t>(x1), Y1 = static_cast<std::int16_t>(y1);
  const auto X2 = static_cast<std::int16_t>(x2), Y2 = static_cast<std::int16_t>(y2);
  Clear_Page(1);
  Texture_Line(row, Length, X1, Y1, X2, Y2);
  const std::vector<std::uint8_t> plain = page_copy();
  Clear_Page(1);
  Plan_Texture_Lines(Length, x2 - x1, y2 - y1);
  Texture_Line_Planned(row, Length, X1, Y1, X2, Y2);
  ASSERT_EQ(page_copy(), plain);
}

// Starts inside, on and beyond every edge, and far off; the ends stay
// within 16 bits.
const int kStartX[] = {-30000, -300, -1, 0, 160, 319, 320, 600, 30000};
const int kStartY[] = {-30000, -200, -1, 0, 100, 199, 200, 30000};

TEST_F(PlannedTexture, SameLinesAsTextureLineAnywhere) {
  const std::vector<Line> lines = {
      {64, 0, 0},    {1, 0, 0},     {1, 7, -2},     {64, 3, 1},     {64, -3, -1},  {64, 2, 2},
      {64, 64, 0},   {64, 0, -64},  {64, -90, 90},  {4, 0, 7},      {64, 180, -50}, {64, -319, 199},
      {2, 1023, 0},  {64, 600, 0},  {64, 13, -200}, {64, -45, 127},
  };
  for (const Line& line : lines) {
    for (int x : kStartX) {
      for (int y : kStartY) {
        SCOPED_TRACE(testing::Message() << line.length << " texels from (" << x << ", " << y << ") by ("
                                        << line.dx << ", " << line.dy << ")");
        Expect_Planned_As_Plain(texels_.data(), line.length, x, y, x + line.dx, y + line.dy);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// The plan's texel for each point, k * length / steps, at the longest rows
// a line can carry and the longest lines inside the page.
TEST_F(PlannedTexture, LongRowsGiveTheSameTexels) {
  std::vector<std::uint8_t> row(32767);
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i * 7 % 255 + 1);
  const std::vector<Line> lines = {{32767, 319, 199}, {32767, -319, -199}, {32766, 300, -17}, {30001, 5, 199},
                                   {1000, -211, 150}, {777, 318, 0},     {32767, 0, 199}};
  for (const Line& line : lines) {
    SCOPED_TRACE(testing::Message() << line.length << " texels by (" << line.dx << ", " << line.dy << ")");
    const int x1 = line.dx < 0 ? 319 : 0, y1 = line.dy < 0 ? 199 : 0;
    Expect_Planned_As_Plain(row.data(), line.length, x1, y1, x1 + line.dx, y1 + line.dy);
    if (HasFatalFailure()) return;
  }
}

// A line of another length or difference than the plan, or with no plan
// kept, is still drawn exactly.
TEST_F(PlannedTexture, LinesOffThePlanAreDrawnPlainly) {
  struct Case {
    Line plan, line;
  };
  const Case cases[] = {{{64, 10, 3}, {63, 10, 3}}, {{64, 10, 3}, {64, 10, 4}}, {{64, 10, 3}, {64, -10, -3}},
                        {{64, 1024, 0}, {64, 1024, 0}}, {{0, 10, 3}, {0, 10, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "by (" << c.line.dx << ", " << c.line.dy << ")");
    const auto length = static_cast<std::int16_t>(c.line.length);
    Clear_Page(1);
    Texture_Line(texels_.data(), length, 5, 150, static_cast<std::int16_t>(5 + c.line.dx),
                 static_cast<std::int16_t>(150 + c.line.dy));
    const std::vector<std::uint8_t> plain = page_copy();
    Clear_Page(1);
    Plan_Texture_Lines(static_cast<std::int16_t>(c.plan.length), c.plan.dx, c.plan.dy);
    Texture_Line_Planned(texels_.data(), length, 5, 150, static_cast<std::int16_t>(5 + c.line.dx),
                         static_cast<std::int16_t>(150 + c.line.dy));
    EXPECT_EQ(page_copy(), plain);
  }
}

// Every side the program draws (12..128) at every angle it turns to, and
// every whole degree at the smallest, middle and largest side.
TEST_F(PlannedTexture, SamePagesAsThePlainFormOverTheWholeCycle) {
  const auto both_forms_agree = [&](int side, int degrees) {
    SCOPED_TRACE(testing::Message() << "side " << side << ", " << degrees << " degrees");
    const auto draw = [&](bool plain) {
      Plain_Texture_Lines = plain;
      Clear_Page(1);
      Rotate_Texture(texels_.data(), 64, 64, static_cast<std::int16_t>(side), static_cast<std::int16_t>(side), 160,
                     100, static_cast<std::int16_t>(degrees));
      return page_copy();
    };
    const std::vector<std::uint8_t> plain = draw(true);
    ASSERT_EQ(draw(false), plain);
  };
  for (int size = 19; size <= 201; ++size) {
    for (int degrees = 0; degrees < 360; degrees += 4) both_forms_agree(size * 64 / 100, degrees);
  }
  for (int side : {12, 64, 128}) {
    for (int degrees = 0; degrees < 360; ++degrees) both_forms_agree(side, degrees);
  }
}

// Rectangles the program never draws: lines that reach past the page's
// edges, more lines than the scan is long (lines on the same place), fewer
// (lines further apart than a pixel), a short source, and lines of one or
// two pixels (two lines in a row drawn together from a list that short).
TEST_F(PlannedTexture, SamePagesAsThePlainFormOffCentreAndOutOfShape) {
  struct Case {
    int rows, width, height, centre_x, centre_y;
  };
  const Case cases[] = {{64, 128, 128, 0, 0},  {64, 128, 128, 319, 199}, {64, 90, 90, 300, 20},
                        {64, 40, 200, 160, 100}, {64, 200, 9, 160, 100},   {64, 3, 150, 40, 180},
                        {5, 70, 33, 160, 100},  {64, 1, 1, 160, 100},     {64, 64, 2, 160, 0},
                        {64, 1, 120, 160, 100}, {64, 2, 150, 100, 100}};
  for (const Case& c : cases) {
    for (int degrees = 0; degrees < 360; degrees += 3) {
      SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " of " << c.rows << " rows about ("
                                      << c.centre_x << ", " << c.centre_y << "), " << degrees << " degrees");
      const auto draw = [&](bool plain) {
        Plain_Texture_Lines = plain;
        Clear_Page(1);
        Rotate_Texture(texels_.data(), static_cast<std::int16_t>(c.rows), 64, static_cast<std::int16_t>(c.width),
                       static_cast<std::int16_t>(c.height), static_cast<std::int16_t>(c.centre_x),
                       static_cast<std::int16_t>(c.centre_y), static_cast<std::int16_t>(degrees));
        return page_copy();
      };
      const std::vector<std::uint8_t> plain = draw(true);
      ASSERT_EQ(draw(false), plain);
    }
  }
}

}  // namespace
