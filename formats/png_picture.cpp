/*
 * Checks a picture's size against its pixels, then has pc::encode_png() make the file. Both
 * overloads meet in encoded(), where a null palette stands for true colour.
 */
#include "formats/png_picture.h"

#include <stdexcept>
#include <string>

#include "pc/files/png_file.h"

namespace pictures {

namespace {

std::vector<std::uint8_t> encoded(const std::uint8_t* pixels, int width, int height,
                                  const std::array<pc::Rgb, 256>* palette) {
  // Turns the encoder's pc::Failure into the std::runtime_error callers are promised, keeping its
  // reason in the text.
  try {
    return pc::encode_png(pixels, width, height, palette, pc::PngKind::picture);
  } catch (const pc::Failure& refused) {
    throw std::runtime_error(std::string("cannot make the PNG: ") + refused.what());
  }
}

}  // namespace

std::vector<std::uint8_t> encode_png(const IndexedPicture& picture) {
  // The limit is the largest int, so only sides below 1 or a wrong pixel count are refused here.
  check_picture(picture, 0x7FFFFFFF, "PNG");
  return encoded(picture.pixels.data(), picture.width, picture.height, &picture.palette);
}

std::vector<std::uint8_t> encode_png(const RgbImage& image) {
  if (image.width < 1 || image.height < 1 ||
      image.rgb.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3) {
    throw std::invalid_argument("PNG picture: pixels do not match its size");
  }
  return encoded(image.rgb.data(), image.width, image.height, nullptr);
}

}  // namespace pictures
