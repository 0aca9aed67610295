// A photo as a reader hands it to the converter: 8-bit RGBA, or a palette
// picture's own indices when nothing in it is see-through.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/core/rgb.h"

namespace readers {

using pc::Rgb;

struct DecodedPhoto {
  int width = 0;
  int height = 0;
  // Either rgba (width x height x 4, straight alpha, top row first) or
  // indices (width x height) with the palette; never both.
  std::vector<std::uint8_t> rgba;
  std::vector<std::uint8_t> indices;
  std::array<Rgb, 256> palette{};
  // One line for a file that decoded only in part, else "".
  std::string warning;

  bool indexed() const { return !indices.empty(); }
};

// What a reader throws for a file it refuses: one line, without the path.
struct PhotoError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws PhotoError unless width x height is a picture we take: at least
// a pixel, at most kMostPixels.
void check_size(std::int64_t width, std::int64_t height);

// The line check_size refuses a picture of too many pixels with, its sides
// as given (the page's build passes placeholders, to say it the same).
std::string too_many_pixels(const std::string& width, const std::string& height);
inline constexpr const char* kNoPixels = "the picture has no pixels";

// The same as a palette picture's indices become in RGBA, opaque.
void to_rgba(DecodedPhoto& photo);

// Rows from `first_row` down become opaque black, for a file that ends or
// breaks before them; a palette picture becomes RGBA for it. Sets the
// warning to `warning`.
void blacken_from(DecodedPhoto& photo, int first_row, const std::string& warning);
// The same for the rows from `first_row` up to (not with) `end_row`.
void blacken_rows(DecodedPhoto& photo, int first_row, int end_row, const std::string& warning);

inline constexpr const char* kEndsEarly = "the file ends early; the rest is black";

}  // namespace readers
