#include "pc/core/colour_table.h"

namespace pc {

namespace {

// One hue circle of 24 entries from five levels, low to high: blue up
// through magenta, red, yellow, green and cyan back towards blue.
void fill_hue_group(Rgb6* out, const std::uint8_t (&l)[5]) {
  int n = 0;
  auto put = [&](int r, int g, int b) { out[n++] = Rgb6{l[r], l[g], l[b]}; };
  for (int i = 0; i < 4; ++i) put(i, 0, 4);      // blue -> magenta
  for (int i = 4; i > 0; --i) put(4, 0, i);      // magenta -> red
  for (int i = 0; i < 4; ++i) put(4, i, 0);      // red -> yellow
  for (int i = 4; i > 0; --i) put(i, 4, 0);      // yellow -> green
  for (int i = 0; i < 4; ++i) put(0, 4, i);      // green -> cyan
  for (int i = 4; i > 0; --i) put(0, i, 4);      // cyan -> blue
}

}  // namespace

void ColourTable::load_default() {
  static constexpr Rgb6 kText[16] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
      {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
      {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  static constexpr std::uint8_t kGreys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                              28, 32, 36, 40, 45, 50, 56, 63};
  // Intensity high, medium, low; each with strong, moderate, low saturation.
  static constexpr std::uint8_t kLevels[9][5] = {
      {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};

  for (int i = 0; i < 16; ++i) entries_[i] = kText[i];
  for (int i = 0; i < 16; ++i) entries_[16 + i] = Rgb6{kGreys[i], kGreys[i], kGreys[i]};
  for (int g = 0; g < 9; ++g) fill_hue_group(&entries_[32 + 24 * g], kLevels[g]);
  for (int i = 248; i < 256; ++i) entries_[i] = Rgb6{};
  expanded_stale_ = true;
  index_ = 0;
  component_ = 0;
}

void ColourTable::write_index(std::uint8_t index) {
  index_ = index;
  component_ = 0;
}

void ColourTable::write_data(std::uint8_t value) {
  const std::uint8_t v = value & 0x3F;
  switch (component_) {
    case 0: pending_.r = v; break;
    case 1: pending_.g = v; break;
    default:
      pending_.b = v;
      if (entries_[index_] != pending_) {
        entries_[index_] = pending_;
        expanded_stale_ = true;
      }
      ++index_;  // wraps at 256: the index is a byte
      break;
  }
  component_ = (component_ + 1) % 3;
}

const std::array<Rgb, 256>& ColourTable::expanded() const {
  if (expanded_stale_) {
    for (int i = 0; i < 256; ++i) {
      expanded_[i] = Rgb{expand6to8(entries_[i].r), expand6to8(entries_[i].g), expand6to8(entries_[i].b)};
    }
    expanded_stale_ = false;
  }
  return expanded_;
}

}  // namespace pc
