// Reducing a true-colour picture to the palette the demos can show.
#pragma once

#include <vector>

#include "tools/converter/photo.h"
#include "tools/formats/indexed_picture.h"

namespace pictures {

struct PaletteRules {
  Rgb background{};          // 8-bit; entry 0 shows it
  int last_usable = 255;     // the highest index the picture may use (254 when 255 belongs to the program)
  bool dither = true;
};

// An IndexedPicture with 6-bit components. Entry 0 is the background and a
// pixel takes it only where its colour is the background's; the pixels
// that `is_backdrop` marks (when given, one flag a pixel) take it always.
// Throws std::runtime_error when the quantiser fails.
IndexedPicture quantise(const RgbImage& image, const PaletteRules& rules,
                        const std::vector<bool>& is_backdrop = {});

}  // namespace pictures
