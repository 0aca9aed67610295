/*
 * Checks the sine and cosine tables against seventeen chosen angles, then against a rule over the
 * whole circle. The suite fills the tables once, through Make_Trig_Tables, before its first test,
 * and both tests only read them.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "torvex/trig.h"

namespace {

struct TellingEntry {
  // Full scale is 128. The sine of 30 degrees is 63, not 64, because a product just below 64 loses
  // its fraction.
  int degrees;
  int sine;
  int cosine;
};

// The entries where truncation, the eight-decimal pi or the double
// rounding at the axes decide the value.
constexpr TellingEntry kTelling[] = {
    {0, 0, 128},     {1, 2, 127},     {30, 63, 110},    {45, 90, 90},     {60, 110, 64},
    {89, 127, 2},    {90, 128, 0},    {120, 110, -63},  {135, 90, -90},   {150, 64, -110},
    {180, 0, -128},  {210, -63, -110}, {240, -110, -64}, {270, -128, 0},   {300, -110, 63},
    {330, -64, 110}, {359, -2, 127},
};

class TrigTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Make_Trig_Tables(); }
};

TEST_F(TrigTables, TellingEntries) {
  for (const TellingEntry& e : kTelling) {
    EXPECT_EQ(Sin_Table[e.degrees], e.sine) << "sine of " << e.degrees;
    EXPECT_EQ(Cos_Table[e.degrees], e.cosine) << "cosine of " << e.degrees;
  }
}

TEST_F(TrigTables, MagnitudeReaches128OnlyOnTheAxes) {
  for (int d = 0; d < Trig_Entries; ++d) {
    const bool cosine_axis = d == 0 || d == 180;
    const bool sine_axis = d == 90 || d == 270;
    // Comparing two truth values tests both directions: 127 at 0 degrees fails, and so does 128 at
    // 1 degree.
    EXPECT_EQ(std::abs(Cos_Table[d]) == 128, cosine_axis) << "cosine of " << d;
    EXPECT_EQ(std::abs(Sin_Table[d]) == 128, sine_axis) << "sine of " << d;
    EXPECT_LE(std::abs(Cos_Table[d]), 128) << "cosine of " << d;
    EXPECT_LE(std::abs(Sin_Table[d]), 128) << "sine of " << d;
  }
}

}  // namespace
