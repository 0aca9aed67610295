// The palette buffer and its way to the display's colour table.
#pragma once

#include <cstdint>

inline constexpr int Palette_Bytes = 768;  // 256 entries of red, green, blue

// 8-bit components as read from a file, 6-bit ones (0..63) once converted.
extern std::uint8_t Palette[Palette_Bytes];

// Sends 256 entries of 6-bit components to the colour table, from index 0.
void Set_Palette(const std::uint8_t* data);
// Reads the first 768 bytes of a raw palette file into Palette, turns them
// into 6-bit components and sends them. A file that cannot be opened
// changes nothing.
void Load_Palette(const char* name);
// Turns the 8-bit components in Palette into 6-bit ones.
void Palette_To_6_Bits();
