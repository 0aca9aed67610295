// Cosine and sine of whole degrees 0..359, scaled by 128 and truncated
// toward zero, so that the renderer turns points in integers alone.
#pragma once

#include <cstdint>

inline constexpr int Trig_Entries = 360;

extern std::int32_t Cos_Table[Trig_Entries];
extern std::int32_t Sin_Table[Trig_Entries];

void Make_Trig_Tables();
