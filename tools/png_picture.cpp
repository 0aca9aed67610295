/*
 * Encodes palette and true-colour pictures as PNG in memory with libpng's simplified interface.
 * Both encode_png overloads check the size against the data, since libpng gets bare pointers, and
 * then call write(), where a colour map marks a palette picture and null a true-colour one.
 */
#include "png_picture.h"

#include <png.h>

#include <stdexcept>
#include <string>

namespace pictures {

namespace {

// libpng's simplified interface reports errors in the image record, so no
// long jump crosses this code.
std::vector<std::uint8_t> write(int width, int height, png_uint_32 format, const std::uint8_t* pixels,
                                const std::uint8_t* colour_map) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  image.colormap_entries = colour_map ? 256 : 0;
  png_alloc_size_t size = 0;
  // With a null buffer the call only works out the size needed, so out can be allocated before the
  // second call. The row stride of 0 means that rows follow each other without gaps.
  if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colour_map) == 0) {
    throw std::runtime_error(std::string("cannot make the PNG: ") + image.message);
  }
  std::vector<std::uint8_t> out(size);
  if (png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colour_map) == 0) {
    throw std::runtime_error(std::string("cannot make the PNG: ") + image.message);
  }
  // The second call sets size to the number of bytes written, and the vector is cut to that.
  out.resize(size);
  return out;
}

}  // namespace

std::vector<std::uint8_t> encode_png(const IndexedPicture& picture) {
  check_picture(picture, 0x7FFFFFFF, "PNG");
  std::vector<std::uint8_t> colour_map;
  for (const Rgb& entry : picture.palette) colour_map.insert(colour_map.end(), entry.begin(), entry.end());
  return write(picture.width, picture.height, PNG_FORMAT_RGB_COLORMAP, picture.pixels.data(), colour_map.data());
}

std::vector<std::uint8_t> encode_png(const RgbImage& image) {
  if (image.width < 1 || image.height < 1 ||
      image.rgb.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3) {
    throw std::invalid_argument("PNG picture: pixels do not match its size");
  }
  return write(image.width, image.height, PNG_FORMAT_RGB, image.rgb.data(), nullptr);
}

}  // namespace pictures
