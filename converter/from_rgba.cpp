/*
 * Flattens RGBA pixels onto one background colour and returns them as the plain RGB image of a
 * SourcePicture.
 */
#include <stdexcept>
#include <string>

#include "converter/source_picture.h"

namespace pictures {

namespace {

// Adding 127 before the division rounds to the nearest value: 200 at alpha 128 over 0 is 25727 /
// 255 = 100. The products are computed as int, so they do not overflow a byte.
std::uint8_t over(std::uint8_t colour, std::uint8_t alpha, std::uint8_t background) {
  return static_cast<std::uint8_t>((colour * alpha + background * (255 - alpha) + 127) / 255);
}

}  // namespace

SourcePicture from_rgba(int width, int height, std::span<const std::uint8_t> rgba, Rgb background) {
  // The sides are tested first, so a negative one is never cast to a huge unsigned number.
  if (width < 1 || height < 1 || rgba.size() != std::uint64_t{4} * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height)) {
    throw std::invalid_argument("RGBA pixels do not match a " + std::to_string(width) + " x " +
                                std::to_string(height) + " picture");
  }
  SourcePicture source;
  RgbImage& image = source.image;
  image.width = width;
  image.height = height;
  image.rgb.resize(rgba.size() / 4 * 3);
  std::size_t at = 0;
  for (std::size_t from = 0; from < rgba.size(); from += 4) {
    // Most photos are opaque throughout: their colours are copied as they are.
    const std::uint8_t alpha = rgba[from + 3];
    const std::uint8_t under[3] = {background.r, background.g, background.b};
    for (std::size_t k = 0; k < 3; ++k) {
      image.rgb[at++] = alpha == 255 ? rgba[from + k] : over(rgba[from + k], alpha, under[k]);
    }
  }
  return source;
}

}  // namespace pictures
