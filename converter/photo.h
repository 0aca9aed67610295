// Pictures as the converter takes them in: photos through the readers of
// readers/, or the two palette formats of the demos.
#pragma once

#include <cstdint>
#include <filesystem>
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

// Throws std::runtime_error with a one-line reason (without the path).
SourcePicture load_source(const std::filesystem::path& path, Rgb background);

// A CEL file's bytes read as the file would be: what a conversion made,
// as the demos see it. Throws std::runtime_error with a one-line reason.
SourcePicture cel_source(const std::vector<std::uint8_t>& file);

// A photo decoded elsewhere (by a reader, or by a web browser) as 8-bit
// RGBA with straight alpha, top row first, laid over the background.
// Throws std::invalid_argument when `rgba` is not width x height x 4 bytes.
SourcePicture from_rgba(int width, int height, std::span<const std::uint8_t> rgba, Rgb background);

}  // namespace pictures
