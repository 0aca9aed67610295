// Shared pieces of the torvex tests: the headless machine, pages set up and
// torn down around each test, temporary folders, and hand-built PCX files.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/core/colour_table.h"
#include "tests/support/temp_folder.h"

// Switches the emulated PC on once per process, for the rest of it:
// headless, not recording, no scripted keys, no frame limit.
void switch_on_test_machine();

// The colour table as the display holds it now.
std::array<pc::Rgb6, 256> current_colours();

// Each test gets fresh, zeroed pages (mode 13h set) and gives them back.
class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

void write_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// A PCX file: the 128-byte header (8 bits, one plane, run-length coded,
// Xmin = Ymin = 0) with the given Xmax, Ymax and BytesPerLine, then `data`
// as the pixel codes, then the palette marker 0Ch and `palette` (768 bytes).
// An empty palette leaves the file ending with the data.
std::vector<std::uint8_t> pcx_file(std::int16_t xmax, std::int16_t ymax, std::uint16_t bytes_per_line,
                                   const std::vector<std::uint8_t>& data,
                                   const std::vector<std::uint8_t>& palette);

// Codes for one line of pixels: each pixel alone, those of C0h and up as a
// run of one (C1h, value).
std::vector<std::uint8_t> pcx_codes(const std::vector<std::uint8_t>& pixels);
