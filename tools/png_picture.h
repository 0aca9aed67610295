// Palette pictures as 8-bit indexed PNG files (colour type 3), the form
// anyone's picture viewer can show.
#pragma once

#include <cstdint>
#include <vector>

#include "indexed_picture.h"

namespace pictures {

// The whole file image; the palette holds all 256 entries, 8-bit.
// Throws std::runtime_error when libpng refuses the picture.
std::vector<std::uint8_t> encode_png(const IndexedPicture& picture);

}  // namespace pictures
