#include "formats/pcx_file.h"

#include <algorithm>

#include "formats/file_bytes.h"

namespace pictures {

namespace {

constexpr std::uint8_t kRunFlag = 0xC0;
constexpr int kLongestRun = 63;
constexpr std::uint8_t kFiller = 0;

void put16(std::vector<std::uint8_t>& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

std::vector<std::uint8_t> header(const IndexedPicture& picture) {
  std::vector<std::uint8_t> bytes(kPcxHeaderBytes, 0);
  bytes[0] = 10;  // manufacturer
  bytes[1] = 5;   // version with a 256-colour palette
  bytes[2] = 1;   // run-length encoding
  bytes[3] = 8;   // bits per pixel
  // Xmin and Ymin (bytes 4..7) stay 0.
  put16(bytes, 8, picture.width - 1);
  put16(bytes, 10, picture.height - 1);
  put16(bytes, 12, 72);  // horizontal dots per inch
  put16(bytes, 14, 72);  // vertical dots per inch
  // The 16-colour palette (16..63) and the reserved byte 64 stay 0.
  bytes[65] = 1;  // planes
  put16(bytes, 66, pcx_bytes_per_line(picture.width));
  put16(bytes, 68, 1);  // palette holds colours, not greys
  return bytes;
}

// A value with both top bits set would read as a run count, so even a
// single such pixel goes out as a run of one.
void encode_line(const std::uint8_t* line, int length, std::vector<std::uint8_t>& out) {
  int x = 0;
  while (x < length) {
    const std::uint8_t value = line[x];
    int run = 1;
    while (x + run < length && run < kLongestRun && line[x + run] == value) ++run;
    if (run == 1 && (value & kRunFlag) != kRunFlag) {
      out.push_back(value);
    } else {
      out.push_back(static_cast<std::uint8_t>(kRunFlag | run));
      out.push_back(value);
    }
    x += run;
  }
}

}  // namespace

int pcx_bytes_per_line(int width) { return width + (width & 1); }

std::vector<std::uint8_t> encode_pcx(const IndexedPicture& picture) {
  check_picture(picture, kPcxLargestSide, "PCX");
  std::vector<std::uint8_t> bytes = header(picture);
  const int line_bytes = pcx_bytes_per_line(picture.width);
  std::vector<std::uint8_t> line(static_cast<std::size_t>(line_bytes), kFiller);
  for (int y = 0; y < picture.height; ++y) {
    const auto row = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width;
    std::copy(row, row + picture.width, line.begin());
    encode_line(line.data(), line_bytes, bytes);
  }
  bytes.push_back(kPcxPaletteMarker);
  for (const Rgb& entry : picture.palette) bytes.insert(bytes.end(), {entry.r, entry.g, entry.b});
  return bytes;
}

void write_pcx(const std::filesystem::path& path, const IndexedPicture& picture) {
  save_file(path, encode_pcx(picture));
}

}  // namespace pictures
