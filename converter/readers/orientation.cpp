/*
 * Gets the orientation out of an EXIF block through libexif, and rebuilds a photo's pixels upright
 * in a new buffer. A reader hands the number from the first step to the second, which finds the
 * stored pixel for each upright position and copies it. 1 also means nothing to do, so a photo
 * without usable EXIF stays as stored.
 */
#include "converter/readers/orientation.h"

#include <libexif/exif-data.h>

#include <cstring>
#include <vector>

namespace readers {

int exif_orientation(std::span<const std::uint8_t> exif) {
  static constexpr std::uint8_t kHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
  // libexif takes the block as a JPEG's APP1 holds it, header first.
  std::vector<std::uint8_t> block;
  if (exif.size() < 6 || std::memcmp(exif.data(), kHeader, 6) != 0) block.assign(kHeader, kHeader + 6);
  block.insert(block.end(), exif.begin(), exif.end());
  ExifData* data = exif_data_new();
  if (data == nullptr) return 1;
  // Only the one tag is wanted: leave the rest as it is, do not repair it.
  exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_set_option(data, EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
  exif_data_load_data(data, block.data(), static_cast<unsigned int>(block.size()));
  int orientation = 1;
  const ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  // The entry's type and size come from the file, and exif_get_short reads two bytes, so both are
  // checked first. A value such as 0 or 9 leaves the 1.
  if (entry != nullptr && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2) {
    const int value = exif_get_short(entry->data, exif_data_get_byte_order(data));
    if (value >= 1 && value <= 8) orientation = value;
  }
  exif_data_unref(data);
  return orientation;
}

namespace {

// The stored pixel that shows at (x, y) of the upright picture.
struct Source {
  int x, y;
};

// x and y are upright, width and height as stored. In a 3 x 2 picture with orientation 6, upright
// (0, 0) is stored (0, 1), the bottom left corner.
Source source_of(int orientation, int x, int y, int width, int height) {
  switch (orientation) {
    case 2: return {width - 1 - x, y};
    case 3: return {width - 1 - x, height - 1 - y};
    case 4: return {x, height - 1 - y};
    case 5: return {y, x};
    case 6: return {y, height - 1 - x};
    case 7: return {width - 1 - y, height - 1 - x};
    case 8: return {width - 1 - y, x};
    default: return {x, y};
  }
}

std::vector<std::uint8_t> turned(const std::vector<std::uint8_t>& pixels, std::size_t bytes, int orientation,
                                 int width, int height) {
  // 5 to 8 exchange rows and columns: 3 x 2 becomes 2 x 3, in as many bytes.
  const bool swaps = orientation >= 5;
  const int out_width = swaps ? height : width;
  const int out_height = swaps ? width : height;
  std::vector<std::uint8_t> out(pixels.size());
  std::uint8_t* to = out.data();
  for (int y = 0; y < out_height; ++y) {
    for (int x = 0; x < out_width; ++x, to += bytes) {
      const Source s = source_of(orientation, x, y, width, height);
      std::memcpy(to, pixels.data() + (static_cast<std::size_t>(s.y) * static_cast<std::size_t>(width) +
                                       static_cast<std::size_t>(s.x)) * bytes, bytes);
    }
  }
  return out;
}

}  // namespace

// Missing rows must be blackened before this, since they are counted as stored; a quarter turn
// makes them columns.
void apply_orientation(DecodedPhoto& photo, int orientation) {
  if (orientation < 2 || orientation > 8) return;
  if (photo.indexed()) {
    photo.indices = turned(photo.indices, 1, orientation, photo.width, photo.height);
  } else {
    photo.rgba = turned(photo.rgba, 4, orientation, photo.width, photo.height);
  }
  // Last, because turned() needs the stored sides.
  if (orientation >= 5) std::swap(photo.width, photo.height);
}

}  // namespace readers
