// Pictures as PNG files, the form anyone's picture viewer can show. The
// bytes come from the display's PNG writer, the one the recorders use.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/indexed_picture.h"
#include "formats/rgb_image.h"

namespace pictures {

// The whole file image; the palette holds all 256 entries, 8-bit.
// Throws std::invalid_argument when the pixels do not match the size,
// std::runtime_error when libpng refuses the picture.
std::vector<std::uint8_t> encode_png(const IndexedPicture& picture);

// A true-colour PNG (colour type 2), for pictures made to be converted.
std::vector<std::uint8_t> encode_png(const RgbImage& image);

}  // namespace pictures
