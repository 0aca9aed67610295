// The VGA colour table (the DAC): 256 entries of 6-bit red, green, blue,
// loaded through the write-index port 3C8h and the data port 3C9h.
#pragma once

#include <array>
#include <cstdint>

#include "pc/core/rgb.h"

namespace pc {

// The table's own entry, 6 bits a component: a type apart from Rgb, so
// that an entry is never shown without being expanded.
struct Rgb6 {
  std::uint8_t r = 0, g = 0, b = 0;  // 0..63
  bool operator==(const Rgb6&) const = default;
};

// A 6-bit component shown at 8 bits: round(v * 255 / 63), so 0 -> 0, 63 -> 255.
constexpr std::uint8_t expand6to8(std::uint8_t v) {
  return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

class ColourTable {
 public:
  ColourTable() { load_default(); }

  // The table the BIOS loads with mode 13h: the 16 text colours, 16 greys,
  // 216 hues in 9 intensity/saturation groups of 24, and 8 black.
  void load_default();

  // Port 3C8h: sets the entry the next data bytes go to, and restarts the
  // red-green-blue sequence.
  void write_index(std::uint8_t index);
  // Port 3C9h: red, green, blue in turn, each masked to 6 bits; after blue
  // the index moves on by one, wrapping at 256.
  void write_data(std::uint8_t value);

  const Rgb6& entry(int index) const { return entries_[static_cast<std::uint8_t>(index)]; }
  // The table shown at 8 bits. Expanded again only after an entry changed,
  // so the reference stays good and presents of a still table cost nothing.
  const std::array<Rgb, 256>& expanded() const;

 private:
  std::array<Rgb6, 256> entries_{};
  mutable std::array<Rgb, 256> expanded_{};
  mutable bool expanded_stale_ = true;
  std::uint8_t index_ = 0;
  int component_ = 0;  // 0 red, 1 green, 2 blue
  Rgb6 pending_{};
};

}  // namespace pc
