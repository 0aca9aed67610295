#include "png_picture.h"

#include <png.h>

#include <stdexcept>
#include <string>

namespace pictures {

std::vector<std::uint8_t> encode_png(const IndexedPicture& picture) {
  check_picture(picture, 0x7FFFFFFF, "PNG");
  std::vector<std::uint8_t> colour_map;
  for (const Rgb& entry : picture.palette) colour_map.insert(colour_map.end(), entry.begin(), entry.end());

  // libpng's simplified interface reports errors in the image record, so no
  // long jump crosses this code.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 256;
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, picture.pixels.data(), 0, colour_map.data()) == 0) {
    throw std::runtime_error(std::string("cannot make the PNG: ") + image.message);
  }
  std::vector<std::uint8_t> out(size);
  if (png_image_write_to_memory(&image, out.data(), &size, 0, picture.pixels.data(), 0, colour_map.data()) == 0) {
    throw std::runtime_error(std::string("cannot make the PNG: ") + image.message);
  }
  out.resize(size);
  return out;
}

}  // namespace pictures
