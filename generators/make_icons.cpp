// make_icons PICTURE NAME OUTDIR SIZE...: the menu icons of a demo, drawn
// from its own picture (a CEL, or a PCX page's 64 x 64 texture tile) turned
// a little, as the demo shows it, on a transparent square. Writes
// OUTDIR/SIZExSIZE/apps/NAME.png for each size: the hicolor theme's layout.
// Each icon is an indexed PNG of a few dozen colours, as the pictures
// themselves are few-coloured pixel art: a few KB where full colour took
// twenty times that.
#include <libimagequant.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/core/colour_table.h"
#include "mode13_version.h"
#include "formats/file_bytes.h"
#include "formats/picture_readers.h"
#include "os/c_handle.h"
#include "os/command_line.h"

namespace {

namespace fs = std::filesystem;

constexpr double kTurn = 15.0 * 3.14159265358979323846 / 180.0;
constexpr double kFill = 0.94;  // of the icon's side, for the turned square's corners
constexpr int kTile = 64;       // torvex's texture, the page's top-left corner

struct LinearPicture {
  int side = 0;
  std::vector<double> rgb;  // linear light, three a pixel

  const double* at(int x, int y) const { return &rgb[3 * (static_cast<std::size_t>(y) * side + x)]; }
};

double to_linear(int component) {
  const double v = component / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

int to_srgb(double v) {
  const double c = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
}

// The square the demo spins: the whole CEL picture, or the PCX's tile.
LinearPicture load(const fs::path& path) {
  const Bytes file = pictures::load_file(path);
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  int width = 0, side = 0;
  const Bytes* pixels = nullptr;
  std::vector<pc::Rgb> palette;
  CelContents cel;
  PcxContents pcx;
  if (extension == ".cel") {
    cel = read_cel(file);
    if (!cel.problem.empty()) throw std::runtime_error(cel.problem);
    width = cel.width;
    side = std::min(cel.width, cel.height);
    pixels = &cel.pixels;
    for (const pc::Rgb& c : cel.palette) {
      palette.push_back({pc::expand6to8(c.r), pc::expand6to8(c.g), pc::expand6to8(c.b)});
    }
  } else if (extension == ".pcx") {
    pcx = read_pcx(file);
    if (!pcx.problem.empty()) throw std::runtime_error(pcx.problem);
    if (pcx.width < kTile || pcx.height < kTile) throw std::runtime_error("smaller than the 64 x 64 texture");
    width = pcx.width;
    side = kTile;
    pixels = &pcx.pixels;
    palette = pcx.palette;
  } else {
    throw std::runtime_error("not a .cel or .pcx picture");
  }
  LinearPicture picture{side, {}};
  picture.rgb.reserve(3 * static_cast<std::size_t>(side) * side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const pc::Rgb& c = palette[(*pixels)[y * width + x]];
      picture.rgb.insert(picture.rgb.end(), {to_linear(c.r), to_linear(c.g), to_linear(c.b)});
    }
  }
  return picture;
}

// Bilinear, the edge pixels held beyond the edge.
void sample(const LinearPicture& picture, double x, double y, double* out) {
  const double fx = std::clamp(x - 0.5, 0.0, picture.side - 1.0);
  const double fy = std::clamp(y - 0.5, 0.0, picture.side - 1.0);
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, picture.side - 1), y1 = std::min(y0 + 1, picture.side - 1);
  const double ax = fx - x0, ay = fy - y0;
  for (int c = 0; c < 3; ++c) {
    const double top = picture.at(x0, y0)[c] * (1 - ax) + picture.at(x1, y0)[c] * ax;
    const double bottom = picture.at(x0, y1)[c] * (1 - ax) + picture.at(x1, y1)[c] * ax;
    out[c] = top * (1 - ay) + bottom * ay;
  }
}

// RGBA, 8 bits a component: each pixel the average of a grid of samples,
// its alpha the share of them the turned square covers.
std::vector<std::uint8_t> draw(const LinearPicture& picture, int size) {
  const double a = picture.side, cosine = std::cos(kTurn), sine = std::sin(kTurn);
  const double scale = size * kFill / (a * (cosine + sine));  // icon pixels per picture pixel
  const int grid = std::clamp(static_cast<int>(std::ceil(2 / scale)), 4, 16);
  std::vector<std::uint8_t> rgba;
  rgba.reserve(4 * static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double sum[3] = {0, 0, 0};
      int covered = 0;
      for (int j = 0; j < grid; ++j) {
        for (int i = 0; i < grid; ++i) {
          const double u = (x + (i + 0.5) / grid - size / 2.0) / scale;
          const double v = (y + (j + 0.5) / grid - size / 2.0) / scale;
          const double sx = u * cosine + v * sine + a / 2, sy = -u * sine + v * cosine + a / 2;
          if (sx < 0 || sy < 0 || sx >= a || sy >= a) continue;
          double colour[3];
          sample(picture, sx, sy, colour);
          for (int c = 0; c < 3; ++c) sum[c] += colour[c];
          ++covered;
        }
      }
      for (int c = 0; c < 3; ++c) rgba.push_back(static_cast<std::uint8_t>(covered ? to_srgb(sum[c] / covered) : 0));
      rgba.push_back(static_cast<std::uint8_t>(std::lround(255.0 * covered / (grid * grid))));
    }
  }
  return rgba;
}

// The drawn icon's colours reduced to a palette of at most kColours
// entries (alpha among them: the edges stay smooth), by libimagequant, and
// written as an indexed PNG by libpng's simple API. Without dithering: the
// pixels' noise would cost more bytes than the finer shades are worth at
// an icon's size.
constexpr int kColours = 64;

using LiqAttributes = os::CHandle<liq_attr, liq_attr_destroy>;
using LiqImage = os::CHandle<liq_image, liq_image_destroy>;
using LiqResult = os::CHandle<liq_result, liq_result_destroy>;

std::vector<std::uint8_t> encode_indexed_png(const std::vector<std::uint8_t>& rgba, int size) {
  const LiqAttributes attributes(liq_attr_create());
  if (!attributes || liq_set_max_colors(attributes.get(), kColours) != LIQ_OK) {
    throw std::runtime_error("cannot set up the quantiser");
  }
  const LiqImage picture(liq_image_create_rgba(attributes.get(), rgba.data(), size, size, 0));
  liq_result* quantised_raw = nullptr;
  if (!picture || liq_image_quantize(picture.get(), attributes.get(), &quantised_raw) != LIQ_OK) {
    throw std::runtime_error("cannot reduce the icon's colours");
  }
  const LiqResult quantised(quantised_raw);
  liq_set_dithering_level(quantised.get(), 0);
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(size) * size);
  if (liq_write_remapped_image(quantised.get(), picture.get(), indices.data(), indices.size()) != LIQ_OK) {
    throw std::runtime_error("cannot map the icon to its palette");
  }
  const liq_palette* palette = liq_get_palette(quantised.get());
  std::vector<std::uint8_t> colourmap;
  for (unsigned i = 0; i < palette->count; ++i) {
    const liq_color& c = palette->entries[i];
    colourmap.insert(colourmap.end(), {c.r, c.g, c.b, c.a});
  }

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA_COLORMAP;
  image.colormap_entries = palette->count;
  png_alloc_size_t length = 0;
  if (!png_image_write_to_memory(&image, nullptr, &length, 0, indices.data(), 0, colourmap.data())) {
    throw std::runtime_error(image.message);
  }
  std::vector<std::uint8_t> bytes(length);
  if (!png_image_write_to_memory(&image, bytes.data(), &length, 0, indices.data(), 0, colourmap.data())) {
    throw std::runtime_error(image.message);
  }
  bytes.resize(length);
  return bytes;
}

int parse_size(const char* text) {
  char* end = nullptr;
  const long size = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || size < 8 || size > 1024) throw std::runtime_error(std::string("bad size ") + text);
  return static_cast<int>(size);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("make_icons (mode13) %s\n", MODE13_VERSION);
    return 0;
  }
  constexpr const char* usage = "usage: make_icons PICTURE NAME OUTDIR SIZE...\n";
  if (os::answered_help(argc, argv, usage,
                           "Draws a demo's menu icons from its picture (a CEL, or a PCX page's 64 x 64\n"
                           "tile) turned a little on a transparent square: OUTDIR/SIZExSIZE/apps/NAME.png\n"
                           "for each SIZE (8 to 1024), the hicolor theme's layout.\n"
                           "Status: 0 done, 1 the picture could not be read, a SIZE is out of range or an\n"
                           "icon could not be written, 2 wrong arguments.\n")) {
    return 0;
  }
  if (argc < 5) {
    std::fputs(usage, stderr);
    return 2;
  }
  try {
    const LinearPicture picture = load(argv[1]);
    for (int i = 4; i < argc; ++i) {
      const int size = parse_size(argv[i]);
      const fs::path folder = fs::path(argv[3]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
      fs::create_directories(folder);
      (void)pictures::save_file_whole(folder / (std::string(argv[2]) + ".png"),
                                      encode_indexed_png(draw(picture, size), size), true);
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "make_icons: %s: %s\n", argv[1], failure.what());
    return 1;
  }
  return 0;
}
