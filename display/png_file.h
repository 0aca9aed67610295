// Writing one frame as an 8-bit indexed PNG (colour type 3) whose palette is
// the colour table of that moment.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "colour_table.h"

namespace pc {

// Writes `width` x `height` palette indices, row-major. Returns false and
// says why in `error` when the file cannot be written.
bool write_indexed_png(const std::string& path, const std::uint8_t* pixels, int width, int height,
                       const std::array<Rgb8, 256>& palette, std::string& error);

}  // namespace pc
