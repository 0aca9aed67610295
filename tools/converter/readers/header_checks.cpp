// The sizes in BMP and TGA headers, checked before SDL2_image, which would
// allocate for them whatever they claim.
#include "tools/converter/readers/format_readers.h"

namespace readers {

namespace {

// Neither helper checks bounds: the callers compare the file's size with the last byte they need
// first.
int le16(FileBytes file, std::size_t at) { return file[at] | file[at + 1] << 8; }
std::int32_t le32(FileBytes file, std::size_t at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(le16(file, at)) |
                                   static_cast<std::uint32_t>(le16(file, at + 2)) << 16);
}

}  // namespace

void check_bmp_header(FileBytes file) {
  // 26 bytes reach just past the height, which takes bytes 22 to 25.
  if (file.size() < 26) throw PhotoError("the file ends before its picture");
  const std::int32_t header = le32(file, 14);
  if (header == 12) {  // the old OS/2 header: 16-bit sides
    check_size(le16(file, 18), le16(file, 20));
    return;
  }
  // Held in 64 bits, so that even the lowest 32-bit height can be negated. A negative height only
  // means that the top row is stored first.
  const std::int64_t height = le32(file, 22);
  check_size(le32(file, 18), height < 0 ? -height : height);
}

void check_tga_header(FileBytes file) {
  if (file.size() < 18) throw PhotoError("the file ends before its picture");
  check_size(le16(file, 12), le16(file, 14));
}

bool tga_ends_early(FileBytes file) {
  if (file.size() < 18) return true;
  // Bits are rounded up to whole bytes: 15 bits a pixel take 2.
  const std::size_t pixel_bytes = (file[16] + 7u) / 8u;
  const std::size_t pixels = static_cast<std::size_t>(le16(file, 12)) * static_cast<std::size_t>(le16(file, 14));
  const std::size_t palette = file[1] != 0 ? static_cast<std::size_t>(le16(file, 5)) * ((file[7] + 7u) / 8u) : 0;
  std::size_t at = 18 + file[0] + palette;
  const int type = file[2];
  if (pixel_bytes == 0 || at > file.size()) return true;
  // Uncompressed types: the whole pixels that fit after the header, the ID text and the palette
  // are compared with those claimed.
  if (type == 1 || type == 2 || type == 3) return (file.size() - at) / pixel_bytes < pixels;
  if (type != 9 && type != 10 && type != 11) return false;
  // Run-length coded: each packet a header byte, then one pixel for a run
  // or as many as it counts for a literal. Only the headers are read.
  std::size_t covered = 0;
  while (covered < pixels && at < file.size()) {
    const std::uint8_t header = file[at++];
    // The low 7 bits hold the count less one: 0x83 is a run of 4 with one pixel stored, 0x03 a
    // literal of 4 with four stored.
    const std::size_t count = (header & 0x7Fu) + 1u;
    at += (header & 0x80) != 0 ? pixel_bytes : count * pixel_bytes;
    // The packet's pixels reach past the end of the file, so it is cut even if its count would
    // have covered the picture.
    if (at > file.size()) return true;
    covered += count;
  }
  return covered < pixels;
}

}  // namespace readers
