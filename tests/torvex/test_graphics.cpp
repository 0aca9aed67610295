/*
 * Checks the drawing calls on 320 x 200 pages of one byte per pixel: plotting, clearing, copying,
 * and moving rectangles between a page and a packed buffer. Most tests fill or select a page
 * first, since the plot, block and texture calls work on whichever page is active. Much of the
 * checking is at the edges, where cells off the page must be dropped one by one while the rest
 * still go through.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "torvex/graphics.h"
#include "pc/core/machine.h"
#include "pc/pc.h"
#include "tests/torvex/torvex_fixtures.h"

namespace {

class Graphics : public PagesTest {
 protected:
  // Page byte i = i mod 251, so every nearby byte differs.
  static void fill_pattern(std::uint8_t* page) {
    // 320 mod 251 is 69, so a byte also differs from the one a row below it, and a wrong row
    // offset shows up.
    for (int i = 0; i < Page_Bytes; ++i) page[i] = static_cast<std::uint8_t>(i % 251);
  }
  static std::vector<std::uint8_t> copy_of(const std::uint8_t* page) {
    return std::vector<std::uint8_t>(page, page + Page_Bytes);
  }
};

TEST_F(Graphics, InitGraphicsSetsUpTablePagesAndScreen) {
  EXPECT_EQ(Row_Offset[0], 0);
  EXPECT_EQ(Row_Offset[1], 320);
  EXPECT_EQ(Row_Offset[199], 63680);
  // Page 0 is the frame memory itself, so drawing there needs no copy to reach it.
  EXPECT_EQ(Pages[0], pc::frame_memory());
  EXPECT_EQ(Active_Page, 0);
  for (int page : {1, 2}) {
    ASSERT_NE(Pages[page], nullptr);
    EXPECT_TRUE(std::all_of(Pages[page], Pages[page] + Page_Bytes, [](std::uint8_t b) { return b == 0; }));
  }
}

TEST_F(Graphics, PlotPixelWritesTheActivePageAndDropsPointsOffIt) {
  Set_Active_Page(2);
  Plot_Pixel(0, 0, 7);
  Plot_Pixel(319, 199, 8);
  Plot_Pixel(0, 1, 9);
  EXPECT_EQ(Pages[2][0], 7);
  EXPECT_EQ(Pages[2][63999], 8);
  EXPECT_EQ(Pages[2][320], 9);
  EXPECT_EQ(Pages[1][0], 0);  // page 1 untouched

  const auto before = copy_of(Pages[2]);
  // Each coordinate has to be tested by itself: (320, 0) would give offset 320, the 9 just
  // plotted, and (-1, 200) would give 63999, both inside the page.
  const int off_page[][2] = {{-1, 0}, {320, 0}, {0, -1}, {0, 200}, {-1, 200}, {100000, 5}, {5, -100000}};
  for (const auto& p : off_page) Plot_Pixel(p[0], p[1], 0xAA);
  EXPECT_EQ(copy_of(Pages[2]), before);

  Set_Active_Page(0);
  Plot_Pixel(3, 2, 5);
  // 2 * 320 + 3 = 643.
  EXPECT_EQ(pc::frame_memory()[643], 5);
}

TEST_F(Graphics, ClearAndCopyPages) {
  fill_pattern(Pages[1]);
  const long presents = pc::current_machine().presents();
  Copy_Page(Pages[1], Pages[0]);
  // A copy to page 0 is expected to present the frame exactly once.
  EXPECT_EQ(pc::current_machine().presents(), presents + 1);
  EXPECT_EQ(copy_of(pc::frame_memory()), copy_of(Pages[1]));

  Copy_Page(Pages[0], Pages[2]);
  EXPECT_EQ(copy_of(Pages[2]), copy_of(Pages[1]));

  Clear_Page(0);
  EXPECT_EQ(copy_of(pc::frame_memory()), std::vector<std::uint8_t>(Page_Bytes, 0));
}

TEST_F(Graphics, GetBlockReadsRowMajorWithItsOwnWidth) {
  fill_pattern(Pages[1]);
  Set_Active_Page(1);
  std::vector<std::uint8_t> block(64 * 64, 0xEE);
  // The second corner is exclusive, so this is 64 x 64. The buffer's rows are 64 bytes apart, the
  // page's 320.
  Get_Block(0, 0, 64, 64, block.data());
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) ASSERT_EQ(block[static_cast<std::size_t>(r * 64 + c)], (r * 320 + c) % 251);

  // A rectangle hanging over the top-left and one over the bottom-right:
  // cells off the page are skipped and keep what the buffer held.
  std::vector<std::uint8_t> corner(3 * 2, 0xEE);
  // Columns -1 to 1 of rows -1 and 0. Only (0, 0) and (1, 0) are on the page, and they fill the
  // last two of the six cells.
  Get_Block(-1, -1, 2, 1, corner.data());
  EXPECT_EQ(corner, (std::vector<std::uint8_t>{0xEE, 0xEE, 0xEE, 0xEE, 0, 1}));
  std::fill(corner.begin(), corner.end(), 0xEE);
  // Columns 318 to 320 of rows 199 and 200: only the first two cells are on the page, from offsets
  // 199 * 320 + 318 and the next.
  Get_Block(318, 199, 321, 201, corner.data());
  EXPECT_EQ(corner, (std::vector<std::uint8_t>{63998 % 251, 63999 % 251, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST_F(Graphics, PutBlockWritesRowMajorAndOnlyOnThePage) {
  Set_Active_Page(1);
  const std::vector<std::uint8_t> block = {1, 2, 3, 4, 5, 6};
  // Takes a width and height where Get_Block takes a second corner.
  Put_Block(10, 20, 3, 2, block.data());
  EXPECT_EQ(Pages[1][20 * 320 + 10], 1);
  EXPECT_EQ(Pages[1][20 * 320 + 12], 3);
  EXPECT_EQ(Pages[1][21 * 320 + 10], 4);
  EXPECT_EQ(Pages[1][21 * 320 + 12], 6);
  EXPECT_EQ(Pages[1][20 * 320 + 13], 0);

  Clear_Page(1);
  Put_Block(318, 198, 3, 2, block.data());   // column 320 is off the page
  Put_Block(-2, -1, 3, 2, block.data());     // only (0, 0) is on it
  EXPECT_EQ(Pages[1][198 * 320 + 318], 1);
  EXPECT_EQ(Pages[1][198 * 320 + 319], 2);
  EXPECT_EQ(Pages[1][199 * 320 + 318], 4);
  EXPECT_EQ(Pages[1][199 * 320 + 319], 5);
  EXPECT_EQ(Pages[1][0], 6);
  // Four pixels from the first block and one from the second; a cell wrapped onto a neighbouring
  // row would raise the count.
  EXPECT_EQ(std::count_if(Pages[1], Pages[1] + Page_Bytes, [](std::uint8_t b) { return b != 0; }), 5);
}

TEST_F(Graphics, EmptyRectanglesTouchNothing) {
  fill_pattern(Pages[1]);
  Set_Active_Page(1);
  const auto before = copy_of(Pages[1]);
  std::vector<std::uint8_t> buffer(16, 0xEE);
  // No width, no height, then the corners reversed across and reversed down.
  const int empty[][4] = {{5, 5, 5, 9}, {5, 5, 9, 5}, {9, 5, 5, 9}, {5, 9, 9, 5}};
  for (const auto& r : empty) Get_Block(r[0], r[1], r[2], r[3], buffer.data());
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(16, 0xEE));

  Put_Block(5, 5, 0, 4, buffer.data());
  Put_Block(5, 5, 4, 0, buffer.data());
  Put_Block(5, 5, -3, 4, buffer.data());
  EXPECT_EQ(copy_of(Pages[1]), before);
}

TEST_F(Graphics, PutBackWhatGetBlockReadLeavesThePage) {
  fill_pattern(Pages[1]);
  Set_Active_Page(1);
  const auto before = copy_of(Pages[1]);
  std::vector<std::uint8_t> block(40 * 30);
  // Only 20 x 20 of the 40 x 30 cells are on the page. The others keep the buffer's zeros, which
  // Put_Block must drop again.
  Get_Block(300, 180, 340, 210, block.data());  // partly off the page
  Put_Block(300, 180, 40, 30, block.data());
  EXPECT_EQ(copy_of(Pages[1]), before);
}

TEST_F(Graphics, GrabTextureCutsANewBlock) {
  fill_pattern(Pages[1]);
  Set_Active_Page(1);
  Grab_Texture(2, 3, 66, 67);
  ASSERT_NE(Texture, nullptr);
  // Texel (0, 0) comes from column 2 of row 3: (3 * 320 + 2) mod 251 = 209.
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c)
      ASSERT_EQ(Texture[r * 64 + c], ((r + 3) * 320 + c + 2) % 251) << "texel " << r << ", " << c;
}

TEST_F(Graphics, GrabTextureOfNoRowsButTheWidestSpanIsEmpty) {
  // x2 - x1 is 2^32 - 1, past a 32-bit signed value; with no rows the block
  // is still empty and nothing is read.
  Set_Active_Page(1);
  Grab_Texture(INT32_MIN, 0, INT32_MAX, 0);
  EXPECT_NE(Texture, nullptr);
}

}  // namespace
