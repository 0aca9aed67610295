// Reading back a recorded frame: an 8-bit indexed PNG and its palette.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/core/rgb.h"

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;                    // row-major palette indices
  std::vector<pc::Rgb> palette;                        // 8-bit
  int colour_type = -1;
  int bit_depth = 0;
  // The pHYs chunk's pixels per unit across and down; 0 without one.
  unsigned pixels_per_unit_x = 0;
  unsigned pixels_per_unit_y = 0;

  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Reads an indexed PNG; nullopt when the file is missing or not an 8-bit
// palette image.
std::optional<IndexedImage> read_indexed_png(const std::string& path);
