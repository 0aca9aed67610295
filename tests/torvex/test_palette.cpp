#include <gtest/gtest.h>

#include <vector>

#include "torvex/palette.h"
#include "tests/torvex/torvex_fixtures.h"

namespace {

using PaletteFile = PagesTest;

TEST_F(PaletteFile, LoadsTheFirst768BytesAsSixBitComponents) {
  // Byte k is (k mod 64) * 4, which turns into k mod 64, except for two
  // bytes that show the shift drops the low bits: 255 -> 63 and 3 -> 0.
  // A second palette of 80h follows and must not be read.
  std::vector<std::uint8_t> bytes(768);
  for (int k = 0; k < 768; ++k) bytes[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>((k % 64) * 4);
  bytes[700] = 255;
  bytes[701] = 3;
  bytes.insert(bytes.end(), 768, 0x80);
  TempFolder folder;
  write_bytes(folder / "colours.pal", bytes);

  Load_Palette((folder / "colours.pal").c_str());

  auto expected = [](int k) { return k == 700 ? 63 : k == 701 ? 0 : k % 64; };
  for (int k = 0; k < 768; ++k) ASSERT_EQ(Palette[k], expected(k)) << "byte " << k;
  const auto colours = current_colours();
  for (int i = 0; i < 256; ++i) {
    const pc::Rgb6& c = colours[static_cast<std::size_t>(i)];
    EXPECT_EQ(c.r, expected(3 * i)) << "entry " << i;
    EXPECT_EQ(c.g, expected(3 * i + 1)) << "entry " << i;
    EXPECT_EQ(c.b, expected(3 * i + 2)) << "entry " << i;
  }
}

TEST_F(PaletteFile, ShortFileFillsTheFrontAndTheRestIsShiftedAsWell) {
  // Six bytes: entries 0 and 1. The other 762 bytes keep their 80h, which
  // the shift makes 20h along with the rest.
  for (int k = 0; k < 768; ++k) Palette[k] = 0x80;
  TempFolder folder;
  write_bytes(folder / "short.pal", {4, 8, 12, 252, 255, 3});
  Load_Palette((folder / "short.pal").c_str());
  const auto colours = current_colours();
  EXPECT_EQ(colours[0], (pc::Rgb6{1, 2, 3}));
  EXPECT_EQ(colours[1], (pc::Rgb6{63, 63, 0}));
  for (int i = 2; i < 256; ++i) {
    ASSERT_EQ(colours[static_cast<std::size_t>(i)], (pc::Rgb6{32, 32, 32})) << "entry " << i;
  }
}

TEST_F(PaletteFile, MissingFileChangesNothing) {
  for (int k = 0; k < 768; ++k) Palette[k] = 0x41;
  const auto colours = current_colours();
  TempFolder folder;
  Load_Palette((folder / "absent.pal").c_str());
  for (int k = 0; k < 768; ++k) ASSERT_EQ(Palette[k], 0x41) << "byte " << k;
  EXPECT_EQ(current_colours(), colours);
}

}  // namespace
