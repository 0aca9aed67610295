#include "tools/converter/resample.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pictures {

namespace {

struct Tap {
  int from = 0;
  float weight = 0;
};
using Taps = std::vector<std::vector<Tap>>;  // for each new position, the old ones it takes

// The weights along one axis, `old_count` positions to `new_count`.
Taps taps(int old_count, int new_count) {
  Taps all(static_cast<std::size_t>(new_count));
  const double step = static_cast<double>(old_count) / new_count;
  for (int i = 0; i < new_count; ++i) {
    std::vector<Tap>& mine = all[static_cast<std::size_t>(i)];
    if (step >= 1) {
      // The new pixel covers [i * step, (i + 1) * step) of the old ones.
      const double start = i * step, end = (i + 1) * step;
      for (int j = static_cast<int>(start); j < old_count && j < end; ++j) {
        const double cover = std::min<double>(end, j + 1) - std::max<double>(start, j);
        if (cover > 0) mine.push_back({j, static_cast<float>(cover / step)});
      }
    } else {
      const double at = std::clamp((i + 0.5) * step - 0.5, 0.0, old_count - 1.0);
      const int left = static_cast<int>(at);
      const double right_share = at - left;
      mine.push_back({left, static_cast<float>(1 - right_share)});
      if (left + 1 < old_count) mine.push_back({left + 1, static_cast<float>(right_share)});
    }
  }
  return all;
}

const std::array<float, 256>& to_linear() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int v = 0; v < 256; ++v) {
      const double c = v / 255.0;
      t[static_cast<std::size_t>(v)] =
          static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return t;
  }();
  return table;
}

std::uint8_t from_linear(float linear) {
  const double c = std::clamp<double>(linear, 0, 1);
  const double v = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(v * 255));
}

}  // namespace

RgbImage resample(const RgbImage& source, int width, int height) {
  if (width == source.width && height == source.height) return source;
  const Taps across = taps(source.width, width);
  const Taps down = taps(source.height, height);
  const std::array<float, 256>& linear = to_linear();

  // Rows first, each old row narrowed (or widened) to the new width.
  const auto new_width = static_cast<std::size_t>(width);
  std::vector<float> rows(static_cast<std::size_t>(source.height) * new_width * 3);
  for (int y = 0; y < source.height; ++y) {
    const std::uint8_t* old_row = source.rgb.data() + static_cast<std::size_t>(y) * source.width * 3;
    float* new_row = rows.data() + static_cast<std::size_t>(y) * new_width * 3;
    for (std::size_t x = 0; x < new_width; ++x) {
      for (const Tap& tap : across[x]) {
        for (std::size_t k = 0; k < 3; ++k) {
          new_row[x * 3 + k] += tap.weight * linear[old_row[static_cast<std::size_t>(tap.from) * 3 + k]];
        }
      }
    }
  }

  RgbImage scaled;
  scaled.width = width;
  scaled.height = height;
  scaled.rgb.resize(static_cast<std::size_t>(height) * new_width * 3);
  std::vector<float> sum(new_width * 3);
  for (int y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (const Tap& tap : down[static_cast<std::size_t>(y)]) {
      const float* row = rows.data() + static_cast<std::size_t>(tap.from) * new_width * 3;
      for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += tap.weight * row[i];
    }
    std::uint8_t* out = scaled.rgb.data() + static_cast<std::size_t>(y) * new_width * 3;
    for (std::size_t i = 0; i < sum.size(); ++i) out[i] = from_linear(sum[i]);
  }
  return scaled;
}

}  // namespace pictures
