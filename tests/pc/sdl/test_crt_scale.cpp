// The crt look drawn on the CPU: scan lines that read as such at any size,
// a picture as bright as the flat one, each row's light from the frame
// rows under it, and no weight that could wrap a channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "pc/core/hardware.h"
#include "pc/sdl/crt_scale.h"

namespace {

// The green channel down the middle column of a frame drawn at `width` x
// `height`, the colour table index i being grey i.
std::vector<int> middle_column(const std::vector<std::uint8_t>& frame, int width, int height) {
  std::array<std::uint32_t, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010101);
  pc::CrtScale scale(width, height);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  scale.draw(frame.data(), colours, out.data(), width * 4);
  std::vector<int> column;
  for (int y = 0; y < height; ++y) column.push_back((out[static_cast<std::size_t>(y * width + width / 2)] >> 8) & 0xFF);
  return column;
}

TEST(CrtScale, ScanLinesShowAtEverySizeAndThePictureKeepsItsBrightness) {
  const std::vector<std::uint8_t> grey(pc::kFrameBytes, 160);
  for (const auto& [width, height] : {std::pair{960, 720}, {1440, 1080}, {2880, 2160}, {640, 480}}) {
    const std::vector<int> column = middle_column(grey, width, height);
    // The middle fifth, where the corners' darkening is slight.
    const std::vector<int> middle(column.begin() + height * 2 / 5, column.begin() + height * 3 / 5);
    const auto [least, most] = std::minmax_element(middle.begin(), middle.end());
    EXPECT_GE(*most - *least, 40) << width << " x " << height << ": no scan lines";
    double mean = 0;
    for (const int v : middle) mean += v;
    mean /= static_cast<double>(middle.size());
    EXPECT_GE(mean, 160 * 0.85) << width << " x " << height << ": dimmed";
    EXPECT_LE(mean, 160 * 1.15) << width << " x " << height;
    // The double scan's 400 lines where they can be told apart (at 720
    // rows 1.8 a line beat into fewer maxima), each row once below 600.
    int lines = 0;
    for (std::size_t y = 1; y + 1 < column.size(); ++y) {
      lines += column[y] > column[y - 1] && column[y] >= column[y + 1];
    }
    if (height >= 1080) {
      EXPECT_NEAR(lines, 400, 8) << width << " x " << height;
    } else if (height < 600) {
      EXPECT_NEAR(lines, 200, 8) << width << " x " << height;
    }
  }
}

TEST(CrtScale, EachRowShowsTheFrameRowsUnderIt) {
  // White above the middle, black below: the light stops at the middle,
  // give or take the row that spans it.
  std::vector<std::uint8_t> frame(pc::kFrameBytes, 0);
  std::fill(frame.begin(), frame.begin() + pc::kFrameBytes / 2, 255);
  const std::vector<int> column = middle_column(frame, 960, 720);
  EXPECT_GT(*std::max_element(column.begin() + 300, column.begin() + 359), 200);
  EXPECT_EQ(*std::max_element(column.begin() + 362, column.end()), 0);
}

TEST(CrtScale, NoRowWeighsMoreThanAWholeLine) {
  // 255 times more than 128 would wrap past a byte.
  for (int height = 1; height <= 2400; ++height) {
    const pc::CrtScale scale(1, height);
    for (const pc::CrtScale::Row& r : scale.rows()) {
      ASSERT_LE(r.first_weight + r.second_weight, 128) << "height " << height;
      ASSERT_GE(r.first_weight, 0);
      ASSERT_GE(r.second_weight, 0);
    }
  }
}

}  // namespace
