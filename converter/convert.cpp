#include "converter/convert.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>

#include "converter/quantise.h"
#include "converter/resample.h"
#include "converter/six_bit_colour.h"
#include "formats/cel_file.h"
#include "formats/pcx_file.h"

namespace pictures {

namespace {

// What rotate shows in entry 255, whatever the file holds there.
constexpr Rgb kCelLastColour = {0, 0, 42};

Size2 size_of(const RgbImage& image) { return {image.width, image.height}; }

PaletteRules rules_for(const ConvertOptions& options, Target target) {
  return {options.background, last_usable(target), options.dither, options.dither_amount, options.colours,
          options.palette};
}

// A palette picture keeps its indices when the target allows every one it
// uses: entry 0 only as the background, and for CEL no entry 255.
std::optional<IndexedPicture> kept_as_it_is(const IndexedPicture& indexed, Target target,
                                            const ConvertOptions& options) {
  const Rgb background = narrow8(options.background);
  std::array<bool, 256> used{};
  for (std::uint8_t index : indexed.pixels) used[index] = true;
  if (used[0] && narrow8(indexed.palette[0]) != background) return std::nullopt;
  for (int index = last_usable(target) + 1; index < 256; ++index) {
    if (used[static_cast<std::size_t>(index)]) return std::nullopt;
  }
  IndexedPicture kept = indexed;
  for (Rgb& entry : kept.palette) entry = narrow8(entry);
  kept.palette[0] = background;
  return kept;
}

// A palette source's own indices at the fitted size, when the fit takes all
// of it and either keeps its size or repeats its pixels.
std::optional<IndexedPicture> own_indices_at(const SourcePicture& source, const Fit& fit) {
  const Size2 whole = size_of(source.image);
  const Region& from = fit.from;
  if (!source.indexed || from.left != 0 || from.top != 0 || from.size.width != whole.width ||
      from.size.height != whole.height) {
    return std::nullopt;
  }
  if (fit.size.width == whole.width && fit.size.height == whole.height) return source.indexed;
  if (fit.nearest) return repeat_pixels(*source.indexed, fit.size.width, fit.size.height);
  return std::nullopt;
}

RgbImage scaled(const RgbImage& source, const Fit& fit) {
  const Region& from = fit.from;
  // A photo is copied only to be cropped.
  std::optional<RgbImage> part;
  if (from.size.width != source.width || from.size.height != source.height) {
    part = cropped(source, from.left, from.top, from.size.width, from.size.height);
  }
  const RgbImage& taken = part ? *part : source;
  return fit.nearest ? repeat_pixels(taken, fit.size.width, fit.size.height)
                     : resample(taken, fit.size.width, fit.size.height);
}

// Places `picture` at (left, top) of `canvas`, clearing its backdrop flags.
void paste(const RgbImage& picture, int left, int top, RgbImage& canvas, std::vector<bool>& backdrop) {
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::size_t to = static_cast<std::size_t>(top + y) * static_cast<std::size_t>(canvas.width) +
                             static_cast<std::size_t>(left + x);
      const std::size_t from = static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                               static_cast<std::size_t>(x);
      std::copy_n(picture.rgb.begin() + static_cast<std::ptrdiff_t>(3 * from), 3,
                  canvas.rgb.begin() + static_cast<std::ptrdiff_t>(3 * to));
      backdrop[to] = false;
    }
  }
}

// Fits the source into the box at (left, top) of the canvas, centred.
void place(const RgbImage& source, int left, int top, Size2 box, const ConvertOptions& options, RgbImage& canvas,
           std::vector<bool>& backdrop) {
  const Fit fit = into_box(size_of(source), box, options.shape, options.scaling);
  paste(scaled(source, fit), left + (box.width - fit.size.width) / 2, top + (box.height - fit.size.height) / 2,
        canvas, backdrop);
}

// torvex's page: the texture tile at the top left, the whole picture to
// its right, background elsewhere.
IndexedPicture texture_page(const RgbImage& source, const ConvertOptions& options) {
  RgbImage canvas;
  canvas.width = kPage.width;
  canvas.height = kPage.height;
  const std::size_t count = static_cast<std::size_t>(kPage.width * kPage.height);
  for (std::size_t i = 0; i < count; ++i) {
    canvas.rgb.insert(canvas.rgb.end(), {options.background.r, options.background.g, options.background.b});
  }
  std::vector<bool> backdrop(count, true);
  place(source, 0, 0, {kTileSide, kTileSide}, options, canvas, backdrop);
  if (!options.tile_only) {
    place(source, kTileSide, 0, {kPage.width - kTileSide, kPage.height}, options, canvas, backdrop);
  }
  return quantise(canvas, rules_for(options, Target::pcx), backdrop);
}

std::vector<std::uint8_t> encode(IndexedPicture picture, Target target) {
  if (target == Target::cel) {
    picture.palette[255] = kCelLastColour;
    return encode_cel(picture);
  }
  for (Rgb& entry : picture.palette) entry = widen6(entry);
  return encode_pcx(picture);
}

}  // namespace

std::optional<Target> target_for(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".cel") return Target::cel;
  if (extension == ".pcx") return Target::pcx;
  if (extension == ".png") return Target::png;
  return std::nullopt;
}

int last_usable(Target target) { return target == Target::cel ? 254 : 255; }

int largest_side(Target target) { return target == Target::pcx ? kPcxLargestSide : kCelLargestSide; }

std::optional<Fit> planned_fit(Size2 source, Target target, const ConvertOptions& options) {
  if (options.size) return into_box(source, *options.size, options.shape, options.scaling);
  if (target != Target::cel) return std::nullopt;
  // Stretched or filled, the picture takes the largest square that spins on screen.
  if (options.shape != Shape::keep) return into_box(source, fit_for_spin(1, 1), options.shape, options.scaling);
  return whole_at(source, fit_for_spin(source.width, source.height), options.scaling);
}

std::vector<std::uint8_t> convert(const SourcePicture& source, Target target, const ConvertOptions& options) {
  if (target == Target::png) throw std::invalid_argument("convert makes CEL and PCX files only");
  const std::optional<Fit> fit = planned_fit(size_of(source.image), target, options);
  if (!fit) return encode(texture_page(source.image, options), target);
  // Fewer colours or a given palette are asked for only to be made.
  const bool palette_asked = options.colours > 0 || !options.palette.empty();
  if (const std::optional<IndexedPicture> own = palette_asked ? std::nullopt : own_indices_at(source, *fit)) {
    if (std::optional<IndexedPicture> kept = kept_as_it_is(*own, target, options)) return encode(*kept, target);
  }
  return encode(quantise(scaled(source.image, *fit), rules_for(options, target)), target);
}

}  // namespace pictures
