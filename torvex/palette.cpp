/*
 * Carries colours from a file through one shared buffer, narrowed there in place, to the display's
 * ports.
 */
#include "torvex/palette.h"

#include <cstdio>

#include "pc/pc.h"

std::uint8_t Palette[Palette_Bytes] = {};

void Set_Palette(const std::uint8_t* data) {
  pc::outp(pc::kPortDacWriteIndex, 0);
  // The index is set once because the DAC advances by itself after every third byte.
  for (int i = 0; i < Palette_Bytes; ++i) pc::outp(pc::kPortDacData, data[i]);
}

void Palette_To_6_Bits() {
  // Must run once per load: 255 becomes 63, but a second pass would make it 15.
  for (std::uint8_t& component : Palette) component = static_cast<std::uint8_t>(component >> 2);
}

void Load_Palette(const char* name) {
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return;
  // A short file fills only the front; the rest keeps its earlier bytes.
  [[maybe_unused]] const std::size_t got = std::fread(Palette, 1, Palette_Bytes, file);
  std::fclose(file);
  Palette_To_6_Bits();
  Set_Palette(Palette);
}
