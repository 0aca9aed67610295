// Fixtures for the rotate tests: a scratch folder, hand-made CEL files, a
// recognisable picture pattern and a frame to draw into.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rotate/rotate.h"
#include "tests/support/temp_folder.h"

// Picture byte at row r, column c: never 0 (the background), and changing
// from column to column and from row to row.
inline std::uint8_t pattern_byte(int r, int c) { return static_cast<std::uint8_t>(1 + (100 * r + c) % 253); }

inline std::vector<std::uint8_t> pattern_picture(int width, int height) {
  std::vector<std::uint8_t> pixels;
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) pixels.push_back(pattern_byte(r, c));
  return pixels;
}

// A palette whose entries all differ, with entry 255 bright white so that its
// replacement by dark blue shows.
inline std::vector<std::uint8_t> pattern_palette() {
  std::vector<std::uint8_t> palette;
  for (int i = 0; i < 256; ++i) {
    palette.push_back(static_cast<std::uint8_t>(i % 64));
    palette.push_back(static_cast<std::uint8_t>((i / 4) % 64));
    palette.push_back(static_cast<std::uint8_t>(63 - i % 64));
  }
  palette[765] = palette[766] = palette[767] = 63;
  return palette;
}

// The bytes of a CEL file: type word, width, height, 26 more header bytes,
// the palette, the pixels, then `trailer` extra bytes. The header rest,
// which the loader must ignore, holds `filler`.
inline std::vector<std::uint8_t> cel_bytes(int width, int height, const std::vector<std::uint8_t>& palette,
                                           const std::vector<std::uint8_t>& pixels, std::uint8_t filler = 0,
                                           std::size_t trailer = 0, std::uint16_t type_word = 0x9119) {
  // Sized once and filled in place: growing the vector part by part trips
  // g++ 12's bounds analysis in Release builds.
  std::array<std::uint8_t, 32> header;
  header.fill(filler);
  header[0] = static_cast<std::uint8_t>(type_word & 0xFF);
  header[1] = static_cast<std::uint8_t>(type_word >> 8);
  header[2] = static_cast<std::uint8_t>(width & 0xFF);
  header[3] = static_cast<std::uint8_t>(width >> 8);
  header[4] = static_cast<std::uint8_t>(height & 0xFF);
  header[5] = static_cast<std::uint8_t>(height >> 8);
  std::vector<std::uint8_t> bytes(header.size() + palette.size() + pixels.size() + trailer, 0xEE);
  auto at = std::copy(header.begin(), header.end(), bytes.begin());
  at = std::copy(palette.begin(), palette.end(), at);
  std::copy(pixels.begin(), pixels.end(), at);
  return bytes;
}

inline void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Scr pointed at a cleared frame, with the tables built.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_.assign(64000, 0);
    Scr = frame_.data();
    Make_Sine_Cosine_Table();
  }
  void TearDown() override { Scr = nullptr; }

  std::uint8_t at(int x, int y) const { return frame_[static_cast<std::size_t>(y * 320 + x)]; }
  int lit_pixels() const {
    int count = 0;
    for (std::uint8_t b : frame_) count += b != 0;
    return count;
  }

  std::vector<std::uint8_t> frame_;
};
