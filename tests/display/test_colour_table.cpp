/*
 * Checks the 256-entry colour table through its port-like calls: write_index picks an entry, three
 * write_data bytes fill it as red, green and blue, and entry reads it back. Each test that uses a
 * table builds a fresh one, so entries it has not written still hold the defaults.
 */
#include <gtest/gtest.h>

#include "colour_table.h"

namespace {

using pc::ColourTable;
using pc::Rgb6;

TEST(ColourTable, DefaultTableHasTextColoursGreysHuesAndBlackTail) {
  ColourTable table;
  EXPECT_EQ(table.entry(0), (Rgb6{0, 0, 0}));
  EXPECT_EQ(table.entry(1), (Rgb6{0, 0, 42}));
  EXPECT_EQ(table.entry(6), (Rgb6{42, 21, 0}));  // brown, not dark yellow
  EXPECT_EQ(table.entry(15), (Rgb6{63, 63, 63}));
  EXPECT_EQ(table.entry(16), (Rgb6{0, 0, 0}));
  EXPECT_EQ(table.entry(31), (Rgb6{63, 63, 63}));
  EXPECT_EQ(table.entry(32), (Rgb6{0, 0, 63}));   // first hue: pure blue
  EXPECT_EQ(table.entry(40), (Rgb6{63, 0, 0}));   // a third of the way round: red
  EXPECT_EQ(table.entry(56), (Rgb6{31, 31, 63}));  // next group starts paler
  EXPECT_EQ(table.entry(247), (Rgb6{11, 12, 16}));
  for (int i = 248; i < 256; ++i) EXPECT_EQ(table.entry(i), (Rgb6{0, 0, 0})) << i;
}

TEST(ColourTable, DataBytesFillSuccessiveEntriesMaskedToSixBitsAndWrap) {
  ColourTable table;
  table.write_index(254);
  // Masking keeps the low six bits: 0x40 | 4 is 68 and leaves 4, and 0xFF leaves 63.
  const std::uint8_t bytes[] = {1, 2, 3, 0x40 | 4, 0xFF, 6, 7, 8, 9};
  for (std::uint8_t b : bytes) table.write_data(b);
  EXPECT_EQ(table.entry(254), (Rgb6{1, 2, 3}));
  EXPECT_EQ(table.entry(255), (Rgb6{4, 63, 6}));
  EXPECT_EQ(table.entry(0), (Rgb6{7, 8, 9}));  // the index wrapped
  EXPECT_EQ(table.entry(1), (Rgb6{0, 0, 42}));  // untouched
}

TEST(ColourTable, EntryChangesOnlyWhenItsThirdByteArrives) {
  ColourTable table;
  table.write_index(3);
  table.write_data(10);
  table.write_data(20);
  EXPECT_EQ(table.entry(3), (Rgb6{0, 42, 42}));
  table.write_index(5);  // a new index restarts the sequence at red
  table.write_data(1);
  table.write_data(2);
  table.write_data(3);
  EXPECT_EQ(table.entry(5), (Rgb6{1, 2, 3}));
  // The 10 and 20 left pending were dropped, not carried into entry 5.
  EXPECT_EQ(table.entry(3), (Rgb6{0, 42, 42}));
}

TEST(ColourTable, SixBitComponentsExpandByRounding) {
  // The exact value is six * 255 / 63. For 32 that is 129.5, so cutting off the fraction would
  // give 129 and fail.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 4}, {21, 85}, {31, 125}, {32, 130}, {42, 170}, {63, 255}};
  for (auto [six, eight] : cases) EXPECT_EQ(pc::expand6to8(static_cast<std::uint8_t>(six)), eight) << six;
}

}  // namespace
