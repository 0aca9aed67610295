// Photo files written by our own code, in every format the readers take,
// for the tests and the fuzzers' seeds: a picture, and the ways a camera
// or another program stores it (orientation, CMYK, progressive, ...).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/rgb_image.h"

namespace readers {

enum class JpegColours { rgb, cmyk, ycck };

struct JpegOptions {
  int quality = 95;
  bool progressive = false;
  JpegColours colours = JpegColours::rgb;
  bool adobe_marker = true;  // CMYK and YCCK: stored inverted, with Adobe's marker
  int orientation = 0;       // an EXIF block with this orientation; 0 for none
};

// An EXIF block ("Exif\0\0", then a TIFF structure) holding one tag, the
// orientation.
std::vector<std::uint8_t> exif_block(int orientation);

std::vector<std::uint8_t> sample_jpeg(const pictures::RgbImage& image, const JpegOptions& options = {});
// `orientation` as for JPEG; `interlaced` for Adam7.
std::vector<std::uint8_t> sample_png(const pictures::RgbImage& image, int orientation = 0, bool interlaced = false);
// At most 256 colours (more are refused); `transparent` is an index shown
// see-through, or -1.
std::vector<std::uint8_t> sample_gif(const pictures::RgbImage& image, int transparent = -1);
std::vector<std::uint8_t> sample_webp(const pictures::RgbImage& image, bool lossless = false, int orientation = 0);
// "heic" or "avif", through libheif's encoders.
std::vector<std::uint8_t> sample_heif(const pictures::RgbImage& image, const std::string& format);
std::vector<std::uint8_t> sample_bmp(const pictures::RgbImage& image);
std::vector<std::uint8_t> sample_tga(const pictures::RgbImage& image);
// True colour: three planes of 8 bits, run-length coded.
std::vector<std::uint8_t> sample_pcx(const pictures::RgbImage& image);
// Uncompressed RGB, one strip.
std::vector<std::uint8_t> sample_tiff(const pictures::RgbImage& image);

// Four colours, one to each quarter (red, green / blue, white), so that
// any turn or mirror shows.
pictures::RgbImage quarters(int width, int height);
inline constexpr std::array<pc::Rgb, 4> kQuarterColours = {{{230, 20, 20}, {20, 200, 40}, {30, 40, 220}, {240, 240, 240}}};

}  // namespace readers
