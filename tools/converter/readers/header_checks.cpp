// The sizes in BMP and TGA headers, checked before SDL2_image, which would
// allocate for them whatever they claim.
#include "tools/converter/readers/format_readers.h"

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

void check_tga_header(FileBytes file) {
  if (file.size() < 18) throw PhotoError("the file ends before its picture");
  check_size(le16(file, 12), le16(file, 14));
}

}  // namespace readers
