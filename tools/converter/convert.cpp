/*
 * Turns a decoded picture into the bytes of a CEL or PCX file. convert first asks planned_size for
 * the size; a PCX with no requested size has none and becomes torvex's page. Otherwise the
 * source's own indices are kept if kept_as_it_is allows it, and if not the picture is resampled
 * and quantised. Each way ends in encode, which puts the palette into the form its format needs.
 */
#include "tools/converter/convert.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/converter/quantise.h"
#include "tools/converter/resample.h"
#include "tools/converter/six_bit_colour.h"
#include "tools/formats/cel_file.h"
#include "tools/formats/pcx_file.h"

namespace pictures {

namespace {

// What rotate shows in entry 255, whatever the file holds there.
constexpr Rgb kCelLastColour = {0, 0, 42};

Size2 size_of(const RgbImage& image) { return {image.width, image.height}; }

// The highest index a pixel may use. CEL gives up 255 because encode overwrites that entry with
// kCelLastColour.
int last_usable(Target target) { return target == Target::cel ? 254 : 255; }

// A palette source keeps its indices when the target allows every one it
// uses: entry 0 only as the background, and for CEL no entry 255.
std::optional<IndexedPicture> kept_as_it_is(const SourcePicture& source, Target target, Size2 size,
                                            const ConvertOptions& options) {
  if (!source.indexed || size.width != source.image.width || size.height != source.image.height) return std::nullopt;
  const IndexedPicture& indexed = *source.indexed;
  // Colours are compared after narrow8, so two that differ only in what it drops count as the
  // same.
  const Rgb background = narrow8(options.background);
  std::array<bool, 256> used{};
  for (std::uint8_t index : indexed.pixels) used[index] = true;
  // An unused entry 0 may hold any colour, since the background replaces it below.
  if (used[0] && narrow8(indexed.palette[0]) != background) return std::nullopt;
  // For CEL this tests index 255 alone; for PCX it starts at 256 and does not run.
  for (int index = last_usable(target) + 1; index < 256; ++index) {
    if (used[static_cast<std::size_t>(index)]) return std::nullopt;
  }
  IndexedPicture kept = indexed;
  for (Rgb& entry : kept.palette) entry = narrow8(entry);
  kept.palette[0] = background;
  return kept;
}

// Places `picture` at (left, top) of `canvas`, clearing its backdrop flags.
void paste(const RgbImage& picture, int left, int top, RgbImage& canvas, std::vector<bool>& backdrop) {
  // Nothing is clipped, so the picture has to lie inside the canvas. place keeps to this by
  // pasting a size that fitted holds within its box.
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
void place(const RgbImage& source, int left, int top, Size2 box, bool stretch, RgbImage& canvas,
           std::vector<bool>& backdrop) {
  const Size2 size = fitted(size_of(source), box, stretch);
  // Half the spare room goes to the left and top, rounded down: a 64 x 49 picture in a 64 x 64 box
  // starts 7 rows down.
  paste(resample(source, size.width, size.height), left + (box.width - size.width) / 2,
        top + (box.height - size.height) / 2, canvas, backdrop);
}

// torvex's page: the texture tile at the top left, the whole picture to
// its right, background elsewhere.
IndexedPicture texture_page(const RgbImage& source, const ConvertOptions& options) {
  RgbImage canvas;
  canvas.width = kPage.width;
  canvas.height = kPage.height;
  const std::size_t count = static_cast<std::size_t>(kPage.width * kPage.height);
  for (std::size_t i = 0; i < count; ++i) canvas.rgb.insert(canvas.rgb.end(), options.background.begin(), options.background.end());
  // Every pixel starts as backdrop and paste clears what it covers, so a picture pixel that
  // happens to have the background's colour is still marked as picture.
  std::vector<bool> backdrop(count, true);
  place(source, 0, 0, {kTileSide, kTileSide}, options.stretch, canvas, backdrop);
  if (!options.tile_only) {
    place(source, kTileSide, 0, {kPage.width - kTileSide, kPage.height}, options.stretch, canvas, backdrop);
  }
  return quantise(canvas, {options.background, last_usable(Target::pcx), options.dither}, backdrop);
}

// Takes the picture by value because it rewrites the palette, and the caller's copy must stay as
// it was. CEL gets the palette as it stands apart from entry 255, while PCX gets each entry
// through widen6.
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

int largest_side(Target target) { return target == Target::pcx ? kPcxLargestSide : kCelLargestSide; }

Size2 fitted(Size2 source, Size2 box, bool stretch) {
  if (stretch) return box;
  // The smaller ratio keeps the whole picture inside: 400 x 100 in a 200 x 200 box gives min(0.5,
  // 2) = 0.5, so 200 x 50. Both source sides divide here and must be above zero.
  const double scale = std::min(static_cast<double>(box.width) / source.width,
                                static_cast<double>(box.height) / source.height);
  const auto side = [scale](int length, int limit) {
    // The lower bound saves thin pictures: 1000 x 2 in a 100 x 100 box would be 0.2 rows high,
    // which rounds to 0 and becomes 1.
    return std::clamp(static_cast<int>(std::lround(length * scale)), 1, limit);
  };
  return {side(source.width, box.width), side(source.height, box.height)};
}

std::optional<Size2> planned_size(Size2 source, Target target, const ConvertOptions& options) {
  // A requested size is a box: without stretch, the result can be smaller on one side.
  if (options.size) return fitted(source, *options.size, options.stretch);
  if (target != Target::cel) return std::nullopt;
  // Stretched, the picture fills the largest square that spins on screen.
  return options.stretch ? fit_for_spin(1, 1) : fit_for_spin(source.width, source.height);
}

std::vector<std::uint8_t> convert(const SourcePicture& source, Target target, const ConvertOptions& options) {
  // Has to come first: planned_size can return nothing for PNG as well, and the next step would
  // then encode a PCX page.
  if (target == Target::png) throw std::invalid_argument("convert makes CEL and PCX files only");
  const std::optional<Size2> size = planned_size(size_of(source.image), target, options);
  if (!size) return encode(texture_page(source.image, options), target);
  if (std::optional<IndexedPicture> kept = kept_as_it_is(source, target, *size, options)) return encode(*kept, target);
  const RgbImage scaled = resample(source.image, size->width, size->height);
  return encode(quantise(scaled, {options.background, last_usable(target), options.dither}), target);
}

}  // namespace pictures
