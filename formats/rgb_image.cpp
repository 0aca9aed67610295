/*
 * Expands palette indices into RGB bytes, copying components unscaled.
 */
#include "formats/rgb_image.h"

namespace pictures {

RgbImage to_rgb(const IndexedPicture& picture) {
  RgbImage image;
  image.width = picture.width;
  image.height = picture.height;
  image.rgb.reserve(picture.pixels.size() * 3);
  for (std::uint8_t index : picture.pixels) {
    // A byte index cannot pass the palette's 256 entries, so no check is needed.
    const Rgb& colour = picture.palette[index];
    image.rgb.insert(image.rgb.end(), {colour.r, colour.g, colour.b});
  }
  return image;
}

}  // namespace pictures
