// The sizes in BMP, TGA and TIFF headers, checked before SDL2_image, which
// would allocate for them whatever they claim.
#include "converter/readers/format_readers.h"

#include <optional>

namespace readers {

namespace {

int le16(FileBytes file, std::size_t at) { return file[at] | file[at + 1] << 8; }
std::int32_t le32(FileBytes file, std::size_t at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(le16(file, at)) |
                                   static_cast<std::uint32_t>(le16(file, at + 2)) << 16);
}

}  // namespace

void check_bmp_header(FileBytes file) {
  if (file.size() < 26) throw PhotoError("the file ends before its picture");
  const std::int32_t header = le32(file, 14);
  if (header == 12) {  // the old OS/2 header: 16-bit sides
    check_size(le16(file, 18), le16(file, 20));
    return;
  }
  const std::int64_t height = le32(file, 22);
  check_size(le32(file, 18), height < 0 ? -height : height);
}

RowSpan pad_short_bmp(std::vector<std::uint8_t>& file) {
  if (file.size() < 26) return {};
  const FileBytes bytes(file);
  const std::int32_t header = le32(bytes, 14);
  std::int64_t width = 0, height = 0;
  int bits = 0;
  if (header == 12) {
    width = le16(bytes, 18);
    height = le16(bytes, 20);
    bits = le16(bytes, 24);
  } else {
    if (file.size() < 34) return {};
    const std::int32_t compression = le32(bytes, 30);
    if (compression != 0 && compression != 3 && compression != 6) return {};  // plain, or plain with bit masks
    width = le32(bytes, 18);
    height = le32(bytes, 22);
    bits = le16(bytes, 28);
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return {};
  const bool bottom_up = height > 0;
  height = height < 0 ? -height : height;
  check_size(width, height);
  const std::size_t row_bytes = static_cast<std::size_t>((width * bits + 31) / 32 * 4);
  const std::size_t start = static_cast<std::uint32_t>(le32(bytes, 10));
  const std::size_t rows = start < file.size() ? (file.size() - start) / row_bytes : 0;
  const std::size_t all = static_cast<std::size_t>(height);
  if (rows >= all) return {};
  if (rows == 0) throw PhotoError("the file ends before its picture");
  file.resize(start + row_bytes * all);
  const int missing = static_cast<int>(all - rows);
  return bottom_up ? RowSpan{0, missing} : RowSpan{static_cast<int>(rows), static_cast<int>(all)};
}

void check_tiff_header(FileBytes file) {
  if (file.size() < 8) throw PhotoError("the file ends before its picture");
  const bool little = file[0] == 'I';
  const auto u16 = [&](std::size_t at) -> std::uint32_t {
    return little ? file[at] | file[at + 1] << 8 : file[at] << 8 | file[at + 1];
  };
  const auto u32 = [&](std::size_t at) { return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2); };
  const std::size_t directory = u32(4);
  if (directory > file.size() - 2) return;
  const std::size_t entries = u16(directory);
  // As libtiff reads them: the first ImageWidth (256) and ImageLength (257)
  // of the first directory, of any whole-number type, its one value in the
  // entry itself; a later entry of the same tag is passed over. One that
  // libtiff would not take either is refused here.
  std::optional<std::int64_t> width, height;
  for (std::size_t i = 0; i < entries && directory + 2 + (i + 1) * 12 <= file.size(); ++i) {
    const std::size_t at = directory + 2 + i * 12;
    const std::uint32_t tag = u16(at), type = u16(at + 2);
    if (tag != 256 && tag != 257) continue;
    std::optional<std::int64_t>& side = tag == 256 ? width : height;
    if (side) continue;
    if (u32(at + 4) != 1) throw PhotoError("the picture's size in its header is not one number");
    switch (type) {
      case 1: side = file[at + 8]; break;                             // BYTE
      case 6: side = static_cast<std::int8_t>(file[at + 8]); break;   // SBYTE
      case 3: side = u16(at + 8); break;                              // SHORT
      case 8: side = static_cast<std::int16_t>(u16(at + 8)); break;   // SSHORT
      case 4: side = u32(at + 8); break;                              // LONG
      case 9: side = static_cast<std::int32_t>(u32(at + 8)); break;   // SLONG
      default: throw PhotoError("the picture's size in its header is not a whole number");
    }
  }
  if (width && height) check_size(*width, *height);
}

void check_tga_header(FileBytes file) {
  if (file.size() < 18) throw PhotoError("the file ends before its picture");
  check_size(le16(file, 12), le16(file, 14));
}

bool tga_ends_early(FileBytes file) {
  if (file.size() < 18) return true;
  const std::size_t pixel_bytes = (file[16] + 7u) / 8u;
  const std::size_t pixels = static_cast<std::size_t>(le16(file, 12)) * static_cast<std::size_t>(le16(file, 14));
  const std::size_t palette = file[1] != 0 ? static_cast<std::size_t>(le16(file, 5)) * ((file[7] + 7u) / 8u) : 0;
  std::size_t at = 18 + file[0] + palette;
  const int type = file[2];
  if (pixel_bytes == 0 || at > file.size()) return true;
  if (type == 1 || type == 2 || type == 3) return (file.size() - at) / pixel_bytes < pixels;
  if (type != 9 && type != 10 && type != 11) return false;
  // Run-length coded: each packet a header byte, then one pixel for a run
  // or as many as it counts for a literal. Only the headers are read.
  std::size_t covered = 0;
  while (covered < pixels && at < file.size()) {
    const std::uint8_t header = file[at++];
    const std::size_t count = (header & 0x7Fu) + 1u;
    at += (header & 0x80) != 0 ? pixel_bytes : count * pixel_bytes;
    if (at > file.size()) return true;
    covered += count;
  }
  return covered < pixels;
}

}  // namespace readers
