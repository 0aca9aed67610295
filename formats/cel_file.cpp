/*
 * Builds a whole CEL file in memory, then passes it to save_file(). Checks come before the buffer
 * is made, so a refused picture leaves the file at the path alone. Fields go to fixed offsets in a
 * zero-filled buffer, so header bytes not set here stay 0.
 */
#include "formats/cel_file.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "formats/file_bytes.h"

namespace pictures {

namespace {

// Low byte first: 0x9119 is stored as 19 91. The buffer must already reach past `at` + 1, since
// nothing grows it.
void put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  put16(bytes, at, value & 0xFFFF);
  put16(bytes, at + 2, value >> 16);
}

}  // namespace

std::vector<std::uint8_t> encode_cel(const IndexedPicture& picture) {
  // Goes first because the casts of width and height below rely on sides that fit 16 bits.
  check_picture(picture, kCelLargestSide, "CEL");
  for (std::size_t i = 0; i < picture.palette.size(); ++i) {
    const Rgb& entry = picture.palette[i];
    for (std::uint8_t component : {entry.r, entry.g, entry.b}) {
      if (component > 63) {
        throw std::invalid_argument("CEL picture: palette entry " + std::to_string(i) +
                                    " has component " + std::to_string(component) +
                                    ", above the 6-bit limit 63");
      }
    }
  }

  const std::size_t pixel_count = picture.pixels.size();
  std::vector<std::uint8_t> bytes(kCelPixelOffset + pixel_count, 0);
  put16(bytes, 0, kCelTypeWord);
  put16(bytes, 2, static_cast<std::uint32_t>(picture.width));
  put16(bytes, 4, static_cast<std::uint32_t>(picture.height));
  // Bytes 6..9 are the x and y offsets, left at 0.
  bytes[10] = 8;  // bits per pixel
  bytes[11] = 0;  // uncompressed
  put32(bytes, 12, static_cast<std::uint32_t>(pixel_count));
  // The palette's 768 bytes run from 32 up to 800, exactly where the pixels start.
  std::size_t at = kCelHeaderBytes;
  for (const Rgb& entry : picture.palette) {
    bytes[at++] = entry.r;
    bytes[at++] = entry.g;
    bytes[at++] = entry.b;
  }
  std::copy(picture.pixels.begin(), picture.pixels.end(), bytes.begin() + kCelPixelOffset);
  return bytes;
}

void write_cel(const std::filesystem::path& path, const IndexedPicture& picture) {
  save_file(path, encode_cel(picture));
}

}  // namespace pictures
