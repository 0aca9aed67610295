#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "torvex/graphics.h"
#include "torvex/palette.h"
#include "torvex/pcx.h"
#include "tests/torvex/torvex_fixtures.h"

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

// The decoding rule, byte by byte, on a page of its own: past the end of
// the data every byte is FFh.
std::vector<std::uint8_t> decoded_by_the_rule(std::int32_t xmax, std::int32_t ymax, std::int32_t bytes_per_line,
                                              const std::vector<std::uint8_t>& data, std::uint8_t background) {
  std::vector<std::uint8_t> page(Page_Bytes, background);
  std::size_t next = 0;
  const auto byte = [&] { return next < data.size() ? data[next++] : std::uint8_t{0xFF}; };
  const auto put = [&](std::int32_t row, std::int32_t column, std::uint8_t colour) {
    const std::int64_t index = std::int64_t{row} * Page_Width + column;
    if (index >= 0 && index < Page_Bytes) page[static_cast<std::size_t>(index)] = colour;
  };
  const std::int32_t last_column = bytes_per_line > xmax + 1 ? bytes_per_line - 1 : xmax;
  std::int32_t row = 0;
  std::int32_t column = 0;
  do {
    const std::uint8_t code = byte();
    if ((code & 0xC0) == 0xC0) {
      const std::uint8_t colour = byte();
      for (int n = 0; n < (code & 0x3F); ++n) put(row, column++, colour);
    } else {
      put(row, column++, code);
    }
    if (column > last_column) {
      column = 0;
      ++row;
    }
  } while (row <= ymax && row < Page_Height);
  return page;
}

// Files that end long before the lines their header claims: the page comes
// out exactly as decoding every end-of-file byte would leave it.
TEST_F(PcxLoader, ShortFilesEndExactlyAsByteByByteDecoding) {
  const Bytes mixed = {0x01, 0xC5, 0x07, 0x02, 0xFF, 0x30, 0x03};
  const struct {
    const char* what;
    std::int16_t xmax, ymax;
    std::uint16_t bytes_per_line;
    Bytes data;
  } cases[] = {
      {"huge BytesPerLine, header only", 0, 0, 65535, {}},
      {"huge BytesPerLine, many rows", 9, 150, 65535, mixed},
      {"huge Xmax and Ymax", 32767, 32767, 2, mixed},
      {"ends on a run's value byte", 319, 199, 320, {0x01, 0x02, 0xC4}},
      {"ends mid-line", 99, 20, 100, mixed},
      {"line of 63 exactly", 62, 5, 63, {0x05}},
      {"line end below column 0", -5, 3, 0, {0x05, 0x06}},
      {"negative Ymax", 319, -40, 320, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(Pages[1], kUntouched, Page_Bytes);
    load(pcx_file(c.xmax, c.ymax, c.bytes_per_line, c.data, {}));
    const Bytes expected = decoded_by_the_rule(c.xmax, c.ymax, c.bytes_per_line, c.data, kUntouched);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), Pages[1]));
  }
  // A 68-byte file: the header itself ends just after BytesPerLine.
  Bytes cut = pcx_file(0, 199, 65535, {}, {});
  cut.resize(68);
  std::memset(Pages[1], kUntouched, Page_Bytes);
  load(cut);
  const Bytes expected = decoded_by_the_rule(0, 199, 65535, {}, kUntouched);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), Pages[1]));
}

// A file that is not a standard 256-colour PCX is named in one line and
// decoded exactly as the standard file with the same sizes and data.
TEST_F(PcxLoader, NonStandardFileIsDecodedAllTheSameWithAWarning) {
  const Bytes data = {0x01, 0xC3, 0x07, 0x02, 0x03, 0x04, 0x05};  // two whole lines
  const Bytes standard = pcx_file(3, 1, 4, data, file_palette());
  load(standard);
  EXPECT_EQ(Load_Warning, "");
  const Bytes page(Pages[1], Pages[1] + Page_Bytes);
  const std::string prefix = "not a 256-colour PCX picture (";
  const std::string suffix = "); decoded as one all the same";

  const struct {
    const char* what;
    std::size_t offset;  // the byte changed
    std::uint8_t value;
    std::string problem;
  } cases[] = {
      {"manufacturer", 0, 0x89, "manufacturer byte 89h, not 0Ah"},
      {"encoding", 2, 0, "encoding 0, not 1 (run-length)"},
      {"bits", 3, 4, "bits per pixel 4, not 8"},
      {"planes", 65, 3, "planes 3, not 1"},
      {"palette mark", standard.size() - 769, 0x0D, "no 0Ch mark before the palette"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = standard;
    file[c.offset] = c.value;
    std::memset(Pages[1], kUntouched, Page_Bytes);
    load(file);
    EXPECT_EQ(Load_Warning, prefix + c.problem + suffix);
    EXPECT_TRUE(std::equal(page.begin(), page.end(), Pages[1]));
  }

  Bytes all_wrong = standard;
  all_wrong[0] = 0;
  all_wrong[3] = 1;
  load(all_wrong);
  EXPECT_EQ(Load_Warning, prefix + "manufacturer byte 00h, not 0Ah; bits per pixel 1, not 8" + suffix);
  load(Bytes(standard.begin(), standard.begin() + 100));
  EXPECT_EQ(Load_Warning, prefix + "the file ends inside the 128-byte header; no 0Ch mark before the palette" + suffix);
  load(standard);
  EXPECT_EQ(Load_Warning, "");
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
