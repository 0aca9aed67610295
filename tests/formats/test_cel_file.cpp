/*
 * Checks the encoded cel byte by byte, as a 32-byte header, 768 palette bytes and then the pixels
 * row by row, and checks the error from a failed write. The sample picture follows a formula, so
 * each expected pixel can be computed from its position.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "tests/formats/test_pictures.h"
#include "formats/cel_file.h"

namespace {

using pictures::IndexedPicture;

// Pixels counting up from 1 along each row of 16.
IndexedPicture sample(int width, int height) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    // The cast wraps at 256, so in the 300-wide picture x = 255 stores 0. The pixel check below
    // repeats the same cast.
    for (int x = 0; x < width; ++x) pixels.push_back(static_cast<std::uint8_t>(16 * y + x + 1));
  }
  return picture_of(width, height, pixels, six_bit_colour);
}

TEST(CelFile, HeaderPaletteAndPixelsSitWhereTheReaderLooks) {
  struct Case {
    int width, height;
    std::uint8_t width_lo, width_hi, size_lo, size_hi;  // worked out by hand
  };
  const Case cases[] = {
      {3, 2, 3, 0, 6, 0},
      {300, 1, 0x2C, 0x01, 0x2C, 0x01},  // a width past 255 shows the byte order
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const IndexedPicture picture = sample(c.width, c.height);
    const std::vector<std::uint8_t> file = pictures::encode_cel(picture);
    ASSERT_EQ(file.size(), 800u + static_cast<std::size_t>(c.width * c.height));

    // Width 300 is 0x012C, stored low byte first as 0x2C, 0x01. The 16 bytes not listed are
    // zero-initialised, so the loop also requires zeros there.
    const std::uint8_t header[32] = {0x19, 0x91, c.width_lo, c.width_hi, static_cast<std::uint8_t>(c.height), 0,
                                     0, 0, 0, 0, 8, 0, c.size_lo, c.size_hi, 0, 0};
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(file[i], header[i]) << "header byte " << i;
    // Entry 70 has three different components, 6, 17 and 57, so a swapped order would show. They
    // are stored as six-bit values, without scaling.
    EXPECT_EQ(file[32 + 3 * 70], 70 % 64);
    EXPECT_EQ(file[32 + 3 * 70 + 1], 70 / 4);
    EXPECT_EQ(file[32 + 3 * 70 + 2], 63 - 70 % 64);
    EXPECT_EQ(file[32 + 3 * 255 + 1], 255 / 4);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        EXPECT_EQ(file[static_cast<std::size_t>(800 + c.width * y + x)], static_cast<std::uint8_t>(16 * y + x + 1))
            << "pixel " << x << "," << y;
      }
    }
  }
}

TEST(CelFile, WriteFailureNamesThePath) {
  // The parent folder does not exist, so the file cannot be created.
  const std::filesystem::path path =
      std::filesystem::path(testing::TempDir()) / "no-such-folder-for-cel" / "x.Cel";
  try {
    pictures::write_cel(path, sample(2, 2));
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
  }
}

}  // namespace
