#include <gtest/gtest.h>

#include "pc/core/colour_table.h"

namespace {

using pc::ColourTable;
using pc::Rgb6;

// Values of the BIOS's mode 13h table. Each hue group runs its five levels
// lo..hi round the circle blue, magenta, red, yellow, green, cyan in steps
// of four entries: +0 (lo,lo,hi), +4 (hi,lo,hi), +8 (hi,lo,lo), +12
// (hi,hi,lo), +16 (lo,hi,lo), +20 (lo,hi,hi).
TEST(ColourTable, DefaultTableHasTextColoursGreysHuesAndBlackTail) {
  struct Case {
    int index;
    Rgb6 colour;
  };
  const Case cases[] = {
      // Text colours: 42 and 21 for the dim and the bright halves; 6 is brown.
      {0, {0, 0, 0}}, {1, {0, 0, 42}}, {6, {42, 21, 0}}, {7, {42, 42, 42}},
      {8, {21, 21, 21}}, {9, {21, 21, 63}}, {14, {63, 63, 21}}, {15, {63, 63, 63}},
      // Greys.
      {16, {0, 0, 0}}, {17, {5, 5, 5}}, {23, {24, 24, 24}}, {28, {45, 45, 45}},
      {30, {56, 56, 56}}, {31, {63, 63, 63}},
      // High intensity; levels 0 16 31 47 63, then 31 39 47 55 63, 45 49 54 58 63.
      {32, {0, 0, 63}}, {35, {47, 0, 63}}, {36, {63, 0, 63}}, {40, {63, 0, 0}},
      {43, {63, 47, 0}}, {47, {16, 63, 0}}, {51, {0, 63, 47}}, {55, {0, 16, 63}},
      {56, {31, 31, 63}}, {57, {39, 31, 63}}, {66, {63, 47, 31}}, {79, {31, 39, 63}},
      {80, {45, 45, 63}}, {83, {58, 45, 63}}, {93, {58, 63, 45}}, {103, {45, 49, 63}},
      // Medium intensity: 0 7 14 21 28, 14 17 21 24 28, 20 22 24 26 28.
      {104, {0, 0, 28}}, {109, {28, 0, 21}}, {127, {0, 7, 28}},
      {128, {14, 14, 28}}, {141, {24, 28, 14}}, {151, {14, 17, 28}},
      {152, {20, 20, 28}}, {166, {24, 28, 20}}, {175, {20, 22, 28}},
      // Low intensity: 0 4 8 12 16, 8 10 12 14 16, 11 12 13 15 16.
      {176, {0, 0, 16}}, {190, {8, 16, 0}}, {199, {0, 4, 16}},
      {200, {8, 8, 16}}, {213, {14, 16, 8}}, {223, {8, 10, 16}},
      {224, {11, 11, 16}}, {239, {12, 16, 11}}, {247, {11, 12, 16}},
  };
  ColourTable table;
  for (const Case& c : cases) EXPECT_EQ(table.entry(c.index), c.colour) << c.index;
  for (int i = 248; i < 256; ++i) EXPECT_EQ(table.entry(i), (Rgb6{0, 0, 0})) << i;
}

TEST(ColourTable, DataBytesFillSuccessiveEntriesMaskedToSixBitsAndWrap) {
  ColourTable table;
  table.write_index(254);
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
  EXPECT_EQ(table.entry(3), (Rgb6{0, 42, 42}));
}

// The expanded table is kept between calls, so it must follow every change
// to the entries.
TEST(ColourTable, ExpandedTableFollowsEntryWritesAndTheDefaultLoad) {
  ColourTable table;
  EXPECT_EQ(table.expanded()[1], (pc::Rgb{0, 0, 170}));
  table.write_index(1);
  for (std::uint8_t b : {std::uint8_t{63}, std::uint8_t{32}, std::uint8_t{1}}) table.write_data(b);
  EXPECT_EQ(table.expanded()[1], (pc::Rgb{255, 130, 4}));
  table.load_default();
  EXPECT_EQ(table.expanded()[1], (pc::Rgb{0, 0, 170}));
}

TEST(ColourTable, SixBitComponentsExpandByRounding) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 4}, {21, 85}, {31, 125}, {32, 130}, {42, 170}, {63, 255}};
  for (auto [six, eight] : cases) EXPECT_EQ(pc::expand6to8(static_cast<std::uint8_t>(six)), eight) << six;
}

}  // namespace
