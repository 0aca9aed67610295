// Pictures as PNG files, the form anyone's picture viewer can show.
#pragma once

#include <cstdint>
#include <vector>

#include "indexed_picture.h"
#include "photo.h"

namespace pictures {

// The whole file image; the palette holds all 256 entries, 8-bit.
// Throws std::runtime_error when libpng refuses the picture.
std::vector<std::uint8_t> encode_png(const IndexedPicture& picture);

// A true-colour PNG (colour type 2), for pictures made to be converted.
std::vector<std::uint8_t> encode_png(const RgbImage& image);

}  // namespace pictures
