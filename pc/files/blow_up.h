// Nearest-neighbour blow-up by whole numbers: each index repeated, never
// blended, so every pixel of a capture is exactly a pixel of the frame.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/core/capture_settings.h"

namespace pc {

// The `width` x `height` indices at `pixels` (rows `pitch` apart), each
// repeated `scale.across` times across and `scale.down` times down, into
// `out`: (width * across) x (height * down), row-major.
void blow_up(const std::uint8_t* pixels, int width, int height, int pitch, Scale scale, std::uint8_t* out);

// The same into a new buffer.
std::vector<std::uint8_t> blown_up(const std::uint8_t* pixels, int width, int height, int pitch, Scale scale);

}  // namespace pc
