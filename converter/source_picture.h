// A picture as the converter works on it in memory, whatever it was read
// from: a photo's pixels laid over the background, or a palette picture's
// own indices. Nothing here reads a file, so the page's build has it too.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "formats/indexed_picture.h"
#include "formats/rgb_image.h"

namespace pictures {

struct SourcePicture {
  RgbImage image;  // alpha already composed over the background
  // A palette picture's own indices and 8-bit colours, as its format shows
  // them, when it has no transparency to compose.
  std::optional<IndexedPicture> indexed;
  // One line when the file decoded only in part (the rest black), else "".
  std::string warning;
};

// A photo decoded elsewhere (by a reader, or by a web browser) as 8-bit
// RGBA with straight alpha, top row first, laid over the background.
// Throws std::invalid_argument when `rgba` is not width x height x 4 bytes.
SourcePicture from_rgba(int width, int height, std::span<const std::uint8_t> rgba, Rgb background);

}  // namespace pictures
