// From a loaded picture to the bytes of a CEL, PCX or PNG file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "converter/fit.h"
#include "converter/quantise.h"
#include "converter/source_picture.h"
#include "converter/spin_fit.h"
#include "pc/core/hardware.h"

namespace pictures {

enum class Target { cel, pcx, png };

// By the file name's extension, any case; nullopt for any other.
std::optional<Target> target_for(const std::filesystem::path& path);

struct ConvertOptions {
  Rgb background{};             // 8-bit; what colour 0 shows
  Dither dither = Dither::diffusion;
  float dither_amount = 1;      // 0 to 1
  int colours = 0;              // the most besides the background; 0: all the target allows
  std::vector<Rgb> palette;     // colours to map onto (entry i stays i), rather than the picture's own
  std::optional<Size2> size;    // a plain picture fitted into this box
  Shape shape = Shape::keep;    // how it goes into the box (or the tile and backdrop)
  Scaling scaling = Scaling::automatic;
  bool tile_only = false;       // a texture page without the backdrop
};

// The texture rotate's sibling cuts from the page's top-left corner.
inline constexpr int kTileSide = 64;
inline constexpr Size2 kPage = {pc::kScreenWidth, pc::kScreenHeight};

// The largest side each format's header can hold.
int largest_side(Target target);

// The highest palette index a picture for `target` may use: 254 for a
// CEL, whose entry 255 belongs to rotate, else 255.
int last_usable(Target target);

// How a CEL or plain PCX is made from a picture of `source` size: into the
// --size box when given, otherwise (CEL) the largest that spins on screen;
// nullopt when a PCX without --size is to be a texture page, which has the
// page's size and a layout of its own.
std::optional<Fit> planned_fit(Size2 source, Target target, const ConvertOptions& options);

// The whole CEL or PCX file. A palette source that already follows the
// target's colour rules at the planned size keeps its indices; anything
// else is scaled and its colours reduced. Throws std::runtime_error with
// a one-line reason (std::invalid_argument for Target::png).
std::vector<std::uint8_t> convert(const SourcePicture& source, Target target, const ConvertOptions& options);

}  // namespace pictures
