// Reducing a true-colour picture to the palette the demos can show.
#pragma once

#include <vector>

#include "formats/indexed_picture.h"
#include "formats/rgb_image.h"

namespace pictures {

enum class Dither {
  none,       // each pixel its nearest colour
  diffusion,  // the error spread to the neighbours (libimagequant's)
  ordered,    // a Bayer pattern tied to the picture's own pixels
};

struct PaletteRules {
  Rgb background{};          // 8-bit; entry 0 shows it
  int last_usable = 255;     // the highest index the picture may use (254 when 255 belongs to the program)
  Dither dither = Dither::diffusion;
  float dither_amount = 1;   // 0 to 1: how much of the error the dithering spreads
  int colours = 0;           // how many entries besides the background the palette may have; 0: all it can
  // When given, the picture is mapped onto these colours (8-bit), entry i
  // of the result being colour i, rather than a palette of its own; entry
  // 0 is still the background.
  std::vector<Rgb> fixed_palette;
};

// An IndexedPicture with 6-bit components. Entry 0 is the background: a
// pixel takes it where the background is its nearest colour, and the
// pixels that `is_backdrop` marks (when given, one flag a pixel) always.
// Throws std::runtime_error when the quantiser fails.
IndexedPicture quantise(const RgbImage& image, const PaletteRules& rules,
                        const std::vector<bool>& is_backdrop = {});

}  // namespace pictures
