/*
 * Checks that a picture's sides and pixel count agree, before an encoder relies on them.
 */
#include "formats/indexed_picture.h"

#include <stdexcept>
#include <string>

namespace pictures {

void check_picture(const IndexedPicture& picture, int max_side, const char* format) {
  const std::string prefix = std::string(format) + " picture: ";
  // Must precede the product below: a negative side cast to std::size_t would become a huge
  // number.
  if (picture.width < 1 || picture.width > max_side || picture.height < 1 ||
      picture.height > max_side) {
    throw std::invalid_argument(prefix + "size " + std::to_string(picture.width) + " x " +
                                std::to_string(picture.height) + " is outside 1.." +
                                std::to_string(max_side));
  }
  // Widened before multiplying, as 65535 x 65535 is 4294836225, more than a 32-bit int holds.
  const std::size_t expected =
      static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  if (picture.pixels.size() != expected) {
    throw std::invalid_argument(prefix + "holds " + std::to_string(picture.pixels.size()) +
                                " pixels, expected " + std::to_string(expected));
  }
}

}  // namespace pictures
