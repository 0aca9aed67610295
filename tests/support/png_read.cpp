/*
 * Fetches the size and pixel density first, then the palette and rows if the picture is 8-bit
 * indexed. Success and failure both leave through the same cleanup, and `ok` decides what is
 * returned.
 */
#include "tests/support/png_read.h"

#include <png.h>

#include <cstdio>

std::optional<IndexedImage> read_indexed_png(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  IndexedImage image;
  bool ok = false;
  // An error inside libpng jumps back here with a nonzero result, which skips the block. `ok` is
  // set only after the last row, so a file that breaks off midway yields nullopt.
  if (png && info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_read_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    image.colour_type = png_get_color_type(png, info);
    image.bit_depth = png_get_bit_depth(png, info);
    png_uint_32 per_unit_x = 0, per_unit_y = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &per_unit_x, &per_unit_y, &unit)) {
      image.pixels_per_unit_x = per_unit_x;
      image.pixels_per_unit_y = per_unit_y;
    }
    if (image.colour_type == PNG_COLOR_TYPE_PALETTE && image.bit_depth == 8) {
      png_colorp plte = nullptr;
      int count = 0;
      png_get_PLTE(png, info, &plte, &count);
      for (int i = 0; i < count; ++i) image.palette.push_back({plte[i].red, plte[i].green, plte[i].blue});
      image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
      for (int y = 0; y < image.height; ++y) {
        png_read_row(png, image.pixels.data() + static_cast<std::size_t>(y * image.width), nullptr);
      }
      ok = true;
    }
  }
  // libpng accepts null handles here, so this also serves when creating either one failed.
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  if (!ok) return std::nullopt;
  return image;
}
