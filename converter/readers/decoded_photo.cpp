/*
 * Refuses photo sizes out of range and paints lost rows of a decoded photo black. Blackening goes
 * through to_rgba first, so a palette photo leaves its indexed form before its pixels are touched.
 */
#include "converter/readers/decoded_photo.h"

#include <algorithm>

#include "converter/readers/photo_limits.h"

namespace readers {

void check_size(std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1) throw PhotoError(kNoPixels);
  // The sides are compared before the product, so the multiplication is reached only with sides of
  // at most kMostPixels.
  if (width > kMostPixels || height > kMostPixels || width * height > kMostPixels) {
    throw PhotoError(too_many_pixels(std::to_string(width), std::to_string(height)));
  }
}

std::string too_many_pixels(const std::string& width, const std::string& height) {
  const std::string side = std::to_string(kMostSide);
  return "the picture is " + width + " x " + height + ", more pixels than " + side + " x " + side;
}

void to_rgba(DecodedPhoto& photo) {
  if (!photo.indexed()) return;
  photo.rgba.resize(photo.indices.size() * 4);
  std::size_t at = 0;
  for (std::uint8_t index : photo.indices) {
    const Rgb& c = photo.palette[index];
    photo.rgba[at++] = c.r;
    photo.rgba[at++] = c.g;
    photo.rgba[at++] = c.b;
    photo.rgba[at++] = 255;
  }
  // Emptying the indices makes indexed() false, so a second call returns at once and leaves the
  // RGBA as it is.
  photo.indices = {};
}

void blacken_from(DecodedPhoto& photo, int first_row, const std::string& warning) {
  blacken_rows(photo, first_row, photo.height, warning);
}

void blacken_rows(DecodedPhoto& photo, int first_row, int end_row, const std::string& warning) {
  to_rgba(photo);
  const std::size_t row_bytes = static_cast<std::size_t>(photo.width) * 4;
  // Rows outside the photo are clamped: a negative row counts as 0, and an end past the last row
  // stops at the buffer's end.
  const std::size_t end = std::min(static_cast<std::size_t>(std::max(end_row, 0)) * row_bytes, photo.rgba.size());
  for (std::size_t at = static_cast<std::size_t>(std::max(first_row, 0)) * row_bytes; at < end; at += 4) {
    photo.rgba[at] = photo.rgba[at + 1] = photo.rgba[at + 2] = 0;
    photo.rgba[at + 3] = 255;
  }
  photo.warning = warning;
}

}  // namespace readers
