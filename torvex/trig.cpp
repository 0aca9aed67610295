#include "torvex/trig.h"

#include <cmath>

std::int32_t Cos_Table[Trig_Entries] = {};
std::int32_t Sin_Table[Trig_Entries] = {};

void Make_Trig_Tables() {
  // The eight-decimal pi, not the exact one: it falls just short, and that
  // shortfall decides the entries that sit on a multiple of 64 (30, 150,
  // 210, 300 degrees and their kin). Double precision throughout.
  constexpr double Pi_8 = 3.14159265;
  for (int d = 0; d < Trig_Entries; ++d) {
    const double a = d * Pi_8 / 180.0;
    // Conversion to an integer truncates toward zero, as wanted.
    Sin_Table[d] = static_cast<std::int32_t>(128.0 * std::sin(a));
    Cos_Table[d] = static_cast<std::int32_t>(128.0 * std::cos(a));
  }
}
