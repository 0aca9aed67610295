// Photo-like true-colour pictures drawn from arithmetic, for measuring the
// converter and for feeding it in tests: smooth gradients, skin tones, hard
// edges, and a landscape that mixes them.
#pragma once

#include <string>
#include <vector>

#include "formats/rgb_image.h"

namespace pictures {

struct SamplePhoto {
  std::string name;
  RgbImage image;
};

// Each `width` x `height`.
std::vector<SamplePhoto> drawn_photos(int width, int height);

}  // namespace pictures
