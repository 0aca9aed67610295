/*
 * Gives the torvex tests a running headless machine, graphics set up around each test, and PCX
 * bytes to load. PagesTest switches the machine on before it calls Init_Graphics, and that one
 * machine then serves the whole process, its colour table included. pcx_codes makes pixel codes,
 * pcx_file wraps them in a header and palette, and write_bytes puts bytes on disk.
 */
#include "tests/torvex/torvex_fixtures.h"

#include <fstream>

#include "torvex/graphics.h"
#include "pc/core/machine.h"
#include "pc/pc.h"

namespace {

pc::Settings headless() {
  pc::Settings settings;
  settings.headless = true;
  return settings;
}

}  // namespace

void switch_on_test_machine() {
  // Built on the first call only. current comes second so that it is destroyed first, while
  // machine still exists.
  static pc::Machine machine("torvex_tests", headless(), {});
  static const pc::CurrentMachine current(machine);
}

std::array<pc::Rgb6, 256> current_colours() {
  std::array<pc::Rgb6, 256> colours;
  for (int i = 0; i < 256; ++i) colours[static_cast<std::size_t>(i)] = pc::current_machine().colours().entry(i);
  return colours;
}

void PagesTest::SetUp() {
  switch_on_test_machine();
  Active_Page = 0;
  Init_Graphics();
}

void PagesTest::TearDown() {
  Close_Graphics();
  // Deleting null does nothing, so a test without a texture may end here too; the reset stops the
  // next teardown from deleting the same array again.
  delete[] Texture;
  Texture = nullptr;
}

void write_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << file;
}

std::vector<std::uint8_t> pcx_file(std::int16_t xmax, std::int16_t ymax, std::uint16_t bytes_per_line,
                                   const std::vector<std::uint8_t>& data,
                                   const std::vector<std::uint8_t>& palette) {
  // Sized once and filled by index: growing a byte vector from a fixed
  // header trips a false out-of-bounds warning in GCC 12 at -O2.
  const std::size_t palette_at = 128 + data.size();
  std::vector<std::uint8_t> file(palette_at + (palette.empty() ? 0 : 1 + palette.size()), 0);
  auto put16 = [&](std::size_t at, unsigned value) {
    // Low byte first: 319, which is 013Fh, is stored as 3F 01.
    file[at] = static_cast<std::uint8_t>(value & 0xFF);
    file[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  file[0] = 10;  // manufacturer
  file[1] = 5;   // version
  file[2] = 1;   // run-length coded
  file[3] = 8;   // bits per pixel
  put16(8, static_cast<std::uint16_t>(xmax));
  put16(10, static_cast<std::uint16_t>(ymax));
  put16(12, 72);
  put16(14, 72);
  file[65] = 1;  // one plane
  put16(66, bytes_per_line);
  put16(68, 1);
  for (std::size_t i = 0; i < data.size(); ++i) file[128 + i] = data[i];
  if (!palette.empty()) {
    file[palette_at] = 0x0C;
    for (std::size_t i = 0; i < palette.size(); ++i) file[palette_at + 1 + i] = palette[i];
  }
  return file;
}

std::vector<std::uint8_t> pcx_codes(const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> codes;
  for (std::uint8_t p : pixels) {
    // A byte of C0h or more would read as a run count, so {05h, C8h} becomes {05h, C1h, C8h}.
    if (p >= 0xC0) codes.push_back(0xC1);
    codes.push_back(p);
  }
  return codes;
}
