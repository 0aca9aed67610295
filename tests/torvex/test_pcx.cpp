#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "graphics.h"
#include "palette.h"
#include "pcx.h"
#include "torvex_fixtures.h"

namespace {

constexpr std::uint8_t kUntouched = 0xEE;

// Palette bytes as they lie in the file: entry 0 is 252, 128, 3 (which must
// come out 63, 32, 0); byte k of the rest is k * 7 mod 256.
std::vector<std::uint8_t> file_palette() {
  std::vector<std::uint8_t> palette(768);
  for (int k = 0; k < 768; ++k) palette[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k * 7 % 256);
  palette[0] = 252;
  palette[1] = 128;
  palette[2] = 3;
  return palette;
}

class PcxLoader : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    Set_Active_Page(1);
    std::memset(Pages[1], kUntouched, Page_Bytes);
    Load_Failed = 0;
    Load_Error.clear();
  }
  void load(const std::vector<std::uint8_t>& file) {
    write_bytes(folder_ / "picture.pcx", file);
    Load_PCX((folder_ / "picture.pcx").c_str());
  }
  std::uint8_t at(int x, int y) const { return Pages[1][y * Page_Width + x]; }
  std::vector<std::uint8_t> row(int y, int from, int to) const {
    return std::vector<std::uint8_t>(Pages[1] + y * Page_Width + from, Pages[1] + y * Page_Width + to + 1);
  }
  using Bytes = std::vector<std::uint8_t>;

  TempFolder folder_;
};

TEST_F(PcxLoader, LiteralsAndRunsFillTheLines) {
  // 4 x 2: literals 1, 2 then a run of two 5s; a run of four C7h, a colour
  // that can only come as a run.
  load(pcx_file(3, 1, 4, {0x01, 0x02, 0xC2, 0x05, 0xC4, 0xC7}, file_palette()));
  EXPECT_EQ(row(0, 0, 4), (Bytes{1, 2, 5, 5, kUntouched}));
  EXPECT_EQ(row(1, 0, 4), (Bytes{0xC7, 0xC7, 0xC7, 0xC7, kUntouched}));
  EXPECT_EQ(at(0, 2), kUntouched);
  EXPECT_EQ(Pcx_Header.Xmax, 3);
  EXPECT_EQ(Pcx_Header.Ymax, 1);
  EXPECT_EQ(Load_Failed, 0);
}

TEST_F(PcxLoader, PaletteComesFromTheFileEndAtSixBits) {
  const auto palette = file_palette();
  load(pcx_file(0, 0, 2, {0x05}, palette));
  EXPECT_EQ(Palette[0], 63);
  EXPECT_EQ(Palette[1], 32);
  EXPECT_EQ(Palette[2], 0);
  const auto colours = current_colours();
  for (int i = 0; i < 256; ++i) {
    const pc::Rgb6& c = colours[static_cast<std::size_t>(i)];
    const std::size_t k = static_cast<std::size_t>(3 * i);
    EXPECT_EQ(c.r, palette[k] >> 2) << "entry " << i;
    EXPECT_EQ(c.g, palette[k + 1] >> 2) << "entry " << i;
    EXPECT_EQ(c.b, palette[k + 2] >> 2) << "entry " << i;
  }
}

TEST_F(PcxLoader, RunOfZeroWritesNothingButTakesItsValueByte) {
  load(pcx_file(3, 0, 4, {0xC0, 0x09, 0x01, 0x02, 0x03, 0x04}, file_palette()));
  EXPECT_EQ(row(0, 0, 4), (Bytes{1, 2, 3, 4, kUntouched}));
}

TEST_F(PcxLoader, RunPastTheLineEndRunsOnInThePage) {
  // The line end is looked at only after the whole run: the excess lands
  // right of the picture.
  load(pcx_file(3, 1, 4, {0x01, 0xC5, 0x07, 0x02, 0x03, 0x04, 0x05}, file_palette()));
  EXPECT_EQ(row(0, 0, 6), (Bytes{1, 7, 7, 7, 7, 7, kUntouched}));
  EXPECT_EQ(row(1, 0, 4), (Bytes{2, 3, 4, 5, kUntouched}));
}

TEST_F(PcxLoader, RunPastColumn319IsOverwrittenByTheNextLine) {
  // Line 0: 315 ones, then a run of eight 2s that reaches columns 320..322,
  // the first bytes of line 1. Line 1 still starts at column 0: a 3, then
  // 319 fours.
  Bytes data;
  auto add = [&data](std::initializer_list<int> codes) {
    for (int code : codes) data.push_back(static_cast<std::uint8_t>(code));
  };
  for (int n = 0; n < 5; ++n) add({0xFF, 0x01});
  add({0xC8, 0x02, 0x03});
  for (int n = 0; n < 5; ++n) add({0xFF, 0x04});
  add({0xC4, 0x04});
  load(pcx_file(319, 1, 320, data, file_palette()));
  EXPECT_EQ(row(0, 0, 314), Bytes(315, 1));
  EXPECT_EQ(row(0, 315, 319), Bytes(5, 2));
  EXPECT_EQ(at(0, 1), 3);
  EXPECT_EQ(row(1, 1, 319), Bytes(319, 4));
  EXPECT_EQ(at(0, 2), kUntouched);
}

TEST_F(PcxLoader, YmaxZeroOrBelowDecodesOneLine) {
  load(pcx_file(1, 0, 2, {0x01, 0x02, 0x03, 0x04}, file_palette()));
  EXPECT_EQ(row(0, 0, 2), (Bytes{1, 2, kUntouched}));
  EXPECT_EQ(at(0, 1), kUntouched);

  std::memset(Pages[1], kUntouched, Page_Bytes);
  load(pcx_file(1, -1, 2, {0x05, 0x06}, file_palette()));  // still at least one code
  EXPECT_EQ(row(0, 0, 1), (Bytes{5, kUntouched}));
}

TEST_F(PcxLoader, PaddedLinesAreBytesPerLineLong) {
  // A 3-pixel-wide picture stored with each line padded to 4 bytes.
  const Bytes data = {0x01, 0x02, 0x03, 0x00, 0x04, 0x05, 0x06, 0x00};
  const struct {
    std::uint16_t bytes_per_line;
    Bytes line0, line1;
  } cases[] = {
      {4, {1, 2, 3, 0, kUntouched}, {4, 5, 6, 0, kUntouched}},  // padding lands right of the picture
      {3, {1, 2, 3, kUntouched}, {0, 4, 5, kUntouched}},         // = Xmax + 1: by Xmax, the padding is a pixel
      {2, {1, 2, 3, kUntouched}, {0, 4, 5, kUntouched}},
      {0, {1, 2, 3, kUntouched}, {0, 4, 5, kUntouched}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "BytesPerLine " << c.bytes_per_line);
    std::memset(Pages[1], kUntouched, Page_Bytes);
    load(pcx_file(2, 1, c.bytes_per_line, data, file_palette()));
    EXPECT_EQ(row(0, 0, static_cast<int>(c.line0.size()) - 1), c.line0);
    EXPECT_EQ(row(1, 0, static_cast<int>(c.line1.size()) - 1), c.line1);
  }
}

TEST_F(PcxLoader, ShortFileGoesOnWithRunsOf63Colour255) {
  // 320 x 5 with only the codes 01 02: then come the marker 0Ch and the 768
  // palette bytes 10h, all read as literal pixels (317 on line 0, 320 on
  // line 1, 131 on line 2), then the end of the file, which reads as FFh:
  // runs of 63 pixels of colour 255. Line 2 ends exactly at column 320;
  // lines 3 and 4 take six runs, 378 pixels, 58 past the line.
  load(pcx_file(319, 4, 320, {0x01, 0x02}, Bytes(768, 0x10)));
  EXPECT_EQ(row(0, 0, 2), (Bytes{1, 2, 0x0C}));
  EXPECT_EQ(row(0, 3, 319), Bytes(317, 0x10));
  EXPECT_EQ(row(1, 0, 319), Bytes(320, 0x10));
  EXPECT_EQ(row(2, 0, 130), Bytes(131, 0x10));
  EXPECT_EQ(row(2, 131, 319), Bytes(189, 0xFF));
  EXPECT_EQ(row(3, 0, 319), Bytes(320, 0xFF));
  EXPECT_EQ(row(4, 0, 319), Bytes(320, 0xFF));
  EXPECT_EQ(row(5, 0, 57), Bytes(58, 0xFF));  // line 4's excess
  EXPECT_EQ(at(58, 5), kUntouched);
}

TEST_F(PcxLoader, PixelsPastThePageEndAreDropped) {
  // A full-screen picture of nothing but its header: every code is the
  // end-of-file FFh, so each line is six runs of 255 and the last line's
  // excess would fall behind the page.
  load(pcx_file(319, 199, 320, {}, {}));
  EXPECT_TRUE(std::all_of(Pages[1], Pages[1] + Page_Bytes, [](std::uint8_t b) { return b == 0xFF; }));
}

TEST_F(PcxLoader, FileThatCannotBeOpenedSetsLoadFailedAndTouchesNothing) {
  std::filesystem::create_directory(folder_ / "folder.pcx");
  const std::pair<const char*, int> cases[] = {{"absent.pcx", ENOENT}, {"folder.pcx", EISDIR}};
  for (auto [name, reason] : cases) {
    Load_Failed = 0;
    std::memset(Palette, 0x21, sizeof Palette);
    const auto colours = current_colours();
    Load_PCX((folder_ / name).c_str());
    EXPECT_EQ(Load_Failed, 1) << name;
    EXPECT_EQ(Load_Error, std::strerror(reason)) << name;
    EXPECT_TRUE(std::all_of(Pages[1], Pages[1] + Page_Bytes, [](std::uint8_t b) { return b == kUntouched; }));
    EXPECT_TRUE(std::all_of(Palette, Palette + 768, [](std::uint8_t b) { return b == 0x21; }));
    EXPECT_EQ(current_colours(), colours) << name;
  }
}

}  // namespace
