#include "tools/converter/photo.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/converter/convert.h"
#include "tools/converter/six_bit_colour.h"
#include "tools/formats/file_bytes.h"
#include "tools/formats/picture_readers.h"

namespace pictures {

namespace {

IndexedPicture from_colours(int width, int height, const Bytes& pixels, const std::vector<Colour>& palette,
                            bool six_bit) {
  IndexedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels = pixels;
  for (std::size_t i = 0; i < 256; ++i) {
    for (std::size_t k = 0; k < 3; ++k) {
      // A damaged CEL may hold components above 63; the display keeps 6 bits.
      const std::uint8_t v = palette[i][k];
      picture.palette[i][k] = six_bit ? widen6(v & 63) : v;
    }
  }
  return picture;
}

SourcePicture from_indexed(IndexedPicture picture) {
  SourcePicture source;
  source.image = to_rgb(picture);
  source.indexed = std::move(picture);
  return source;
}

SourcePicture load_cel(const std::filesystem::path& path) {
  const CelContents cel = read_cel(load_file(path));
  if (!cel.problem.empty()) throw std::runtime_error("not a CEL picture: " + cel.problem);
  if (cel.width < 1 || cel.height < 1) throw std::runtime_error("CEL picture has no pixels");
  return from_indexed(from_colours(cel.width, cel.height, cel.pixels, cel.palette, true));
}

SourcePicture load_pcx(const std::filesystem::path& path) {
  const PcxContents pcx = read_pcx(load_file(path));
  if (!pcx.problem.empty()) throw std::runtime_error("not a 256-colour PCX picture: " + pcx.problem);
  if (pcx.encoding != 1 || pcx.bits_per_pixel != 8 || pcx.planes != 1) {
    throw std::runtime_error("PCX picture is not run-length coded, 8 bits a pixel, one plane");
  }
  return from_indexed(from_colours(pcx.width, pcx.height, pcx.pixels, pcx.palette, false));
}

struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The surface's own indices, when it has them and nothing is see-through.
std::optional<IndexedPicture> own_indices(SDL_Surface* surface) {
  const SDL_Palette* palette = surface->format->palette;
  if (surface->format->format != SDL_PIXELFORMAT_INDEX8 || palette == nullptr || SDL_HasColorKey(surface)) {
    return std::nullopt;
  }
  IndexedPicture picture;
  picture.width = surface->w;
  picture.height = surface->h;
  picture.pixels.reserve(static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h));
  const auto* bytes = static_cast<const std::uint8_t*>(surface->pixels);
  for (int y = 0; y < surface->h; ++y) {
    const std::uint8_t* row = bytes + static_cast<std::ptrdiff_t>(y) * surface->pitch;
    for (int x = 0; x < surface->w; ++x) {
      if (row[x] >= palette->ncolors || palette->colors[row[x]].a != 255) return std::nullopt;
      picture.pixels.push_back(row[x]);
    }
  }
  for (int i = 0; i < palette->ncolors && i < 256; ++i) {
    const SDL_Color& c = palette->colors[i];
    picture.palette[static_cast<std::size_t>(i)] = {c.r, c.g, c.b};
  }
  return picture;
}

// Why a file that begins like a PNG does not hold its chunks whole, up to
// IEND; "" when it does, or is no PNG. SDL2_image's PNG reader ignores a
// read that comes up short: a chunk claiming more bytes than the file holds
// has it read the same chunk again for ever. Such a file never reaches it.
std::string png_damage(const std::vector<std::uint8_t>& file) {
  static constexpr std::uint8_t kSignature[4] = {0x89, 'P', 'N', 'G'};
  if (file.size() < 4 || !std::equal(kSignature, kSignature + 4, file.begin())) return "";
  constexpr std::size_t kFrame = 12;  // length, type and CRC around a chunk's data
  std::size_t at = 8;
  while (at + kFrame <= file.size()) {
    const std::uint32_t length = static_cast<std::uint32_t>(file[at]) << 24 | file[at + 1] << 16 |
                                 file[at + 2] << 8 | file[at + 3];
    if (length > file.size() - at - kFrame) return "damaged PNG: a chunk runs past the end of the file";
    if (std::equal(file.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                   file.begin() + static_cast<std::ptrdiff_t>(at) + 8, "IEND")) {
      return "";
    }
    at += kFrame + length;
  }
  return "damaged PNG: the file ends before its last chunk";
}

SourcePicture load_any(const std::filesystem::path& path, Rgb background) {
  // Read once: the damage check and the decoding see the same bytes.
  const std::vector<std::uint8_t> file = load_file(path);
  const std::string damage = png_damage(file);
  if (!damage.empty()) throw std::runtime_error(damage);
  if (file.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw std::runtime_error("file too large to read as a picture");
  }
  // The type from the name, as IMG_Load takes it: a TGA has no mark of its own.
  const std::string type = path.extension().string().substr(path.has_extension() ? 1 : 0);
  Surface loaded(IMG_LoadTyped_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1,
                                  type.c_str()));
  if (!loaded) throw std::runtime_error(std::string("cannot read it as a picture: ") + IMG_GetError());
  if (loaded->w < 1 || loaded->h < 1) throw std::runtime_error("picture has no pixels");
  // A damaged header can claim a picture far larger than its file, which
  // the system's readers then make up row by row; converting that would
  // take gigabytes and seconds for a file of a few bytes.
  constexpr long long kMostPixels = 8192LL * 8192;
  if (static_cast<long long>(loaded->w) * loaded->h > kMostPixels) {
    throw std::runtime_error("picture is " + std::to_string(loaded->w) + " x " + std::to_string(loaded->h) +
                             ", more pixels than 8192 x 8192");
  }
  if (std::optional<IndexedPicture> own = own_indices(loaded.get())) return from_indexed(std::move(*own));
  Surface rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) throw std::runtime_error(std::string("cannot convert its pixels: ") + SDL_GetError());
  // SDL's rows of 4-byte pixels have no padding.
  const auto* bytes = static_cast<const std::uint8_t*>(rgba->pixels);
  return from_rgba(rgba->w, rgba->h, {bytes, static_cast<std::size_t>(rgba->pitch) * static_cast<std::size_t>(rgba->h)},
                   background);
}

}  // namespace

SourcePicture load_source(const std::filesystem::path& path, Rgb background) {
  const std::optional<Target> format = target_for(path);
  if (format == Target::cel) return load_cel(path);
  if (format == Target::pcx) return load_pcx(path);
  return load_any(path, background);
}

}  // namespace pictures
