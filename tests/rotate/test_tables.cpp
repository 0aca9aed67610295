#include <gtest/gtest.h>

#include <cmath>

#include "rotate/rotate.h"

namespace {

struct TableRow {
  int degrees;
  int sine;
  int cosine;
};

// 128 * f(d * 3.14159265 / 180) truncated toward zero. The constant lies just
// below pi: sine 30 falls short of 64 (63) while cosine 60 just passes it
// (64). At 90, 180 and 270 the value is within 1.5e-17 of +-1, which only
// the extended format keeps below 128 in magnitude.
constexpr TableRow kTellingRows[] = {
    {0, 0, 128},     {1, 2, 127},     {4, 8, 127},      {30, 63, 110},    {45, 90, 90},
    {60, 110, 64},   {90, 127, 0},    {120, 110, -63},  {150, 64, -110},  {180, 0, -127},
    {210, -63, -110}, {240, -110, -64}, {270, -127, 0},  {300, -110, 63},  {330, -64, 110},
    {359, -2, 127},
};

TEST(SineCosineTable, TellingRowsIncludingTheExtendedPrecisionEntries) {
  Make_Sine_Cosine_Table();
  for (const TableRow& row : kTellingRows) {
    EXPECT_EQ(Sine[row.degrees], row.sine) << "Sine[" << row.degrees << "]";
    EXPECT_EQ(Cosine[row.degrees], row.cosine) << "Cosine[" << row.degrees << "]";
  }
}

// Away from +-1 every value lies at least 6e-8 from an integer, so a plain
// double evaluation truncates to the same entry; only the three entries the
// telling rows pin down may differ from it.
TEST(SineCosineTable, EveryOtherEntryMatchesADoublePrecisionEvaluation) {
  Make_Sine_Cosine_Table();
  for (int d = 0; d < 360; ++d) {
    const double radians = d * 3.14159265 / 180.0;
    if (d != 90 && d != 270) {
      EXPECT_EQ(Sine[d], static_cast<int>(std::sin(radians) * 128.0)) << "Sine[" << d << "]";
    }
    if (d != 180) {
      EXPECT_EQ(Cosine[d], static_cast<int>(std::cos(radians) * 128.0)) << "Cosine[" << d << "]";
    }
  }
}

TEST(SineCosineTable, EntriesStayWithinMinus127To128) {
  Make_Sine_Cosine_Table();
  for (int d = 0; d < 360; ++d) {
    EXPECT_GE(Sine[d], -127) << d;
    EXPECT_LE(Sine[d], 127) << d;
    EXPECT_GE(Cosine[d], -127) << d;
    EXPECT_LE(Cosine[d], d == 0 ? 128 : 127) << d;
  }
}

}  // namespace
