// Pictures as the converter takes them in: photos through the readers of
// converter/readers/, or the two palette formats of the demos.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "colour_table.h"
#include "indexed_picture.h"

namespace pictures {

// 8-bit red, green, blue, three bytes a pixel, row-major from the top.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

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

// A palette picture of 8-bit colours as an RGB image.
RgbImage to_rgb(const IndexedPicture& picture);

// The colour a 6-bit component shows as on the emulated display.
inline std::uint8_t widen6(std::uint8_t v) { return pc::expand6to8(v); }
// The nearest 6-bit component to an 8-bit one.
inline std::uint8_t narrow8(std::uint8_t v) { return static_cast<std::uint8_t>((v * 63 + 127) / 255); }
// The same, component by component.
inline Rgb widen6(const Rgb& colour) { return {widen6(colour[0]), widen6(colour[1]), widen6(colour[2])}; }
inline Rgb narrow8(const Rgb& colour) { return {narrow8(colour[0]), narrow8(colour[1]), narrow8(colour[2])}; }

}  // namespace pictures
