// Photos stored sideways or mirrored with an EXIF orientation, turned
// upright as viewers show them.
#pragma once

#include <cstdint>
#include <span>

#include "converter/readers/decoded_photo.h"

namespace readers {

// The orientation tag (1..8) of an EXIF block: a TIFF structure, with or
// without the "Exif\0\0" that a JPEG's APP1 marker puts before it. 1 (as
// stored) when there is none or the block is damaged.
int exif_orientation(std::span<const std::uint8_t> exif);

// Turns the photo's pixels (RGBA or indices) as orientation 1..8 says.
void apply_orientation(DecodedPhoto& photo, int orientation);

}  // namespace readers
