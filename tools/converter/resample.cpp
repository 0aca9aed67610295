/*
 * Changes the size of pictures held as rows of packed bytes, either by weighted blending or by
 * plain copying. For blending, resample asks taps for one weight list per axis, then applies the
 * lists in two passes, across and then down, decoding bytes through to_linear on the way in and
 * encoding through from_linear once at the end. The copying routes never touch a pixel's value:
 * both repeat_pixels overloads share repeated, which looks up its source positions in centres, and
 * cropped lifts out runs of rows.
 */
#include "tools/converter/resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace pictures {

namespace {

struct Tap {
  int from = 0;
  float weight = 0;
};
using Taps = std::vector<std::vector<Tap>>;  // for each new position, the old ones it takes

// The weights along one axis, `old_count` positions to `new_count`.
Taps taps(int old_count, int new_count) {
  // Both counts must be at least 1. The weights of one new position add up to 1, apart from float
  // rounding, so a flat area keeps its brightness.
  Taps all(static_cast<std::size_t>(new_count));
  const double step = static_cast<double>(old_count) / new_count;
  for (int i = 0; i < new_count; ++i) {
    std::vector<Tap>& mine = all[static_cast<std::size_t>(i)];
    if (step >= 1) {
      // The new pixel covers [i * step, (i + 1) * step) of the old ones.
      const double start = i * step, end = (i + 1) * step;
      // Going from 5 to 2, step is 2.5: new position 0 takes old 0, 1 and 2 with weights 0.4, 0.4
      // and 0.2, and position 1 takes the other half of old 2. The test against old_count stops a
      // rounded-up end from reaching past the last old position.
      for (int j = static_cast<int>(start); j < old_count && j < end; ++j) {
        const double cover = std::min<double>(end, j + 1) - std::max<double>(start, j);
        if (cover > 0) mine.push_back({j, static_cast<float>(cover / step)});
      }
    } else {
      // Positions are measured between pixel centres, hence the two halves. Going from 2 to 4, new
      // position 1 lands at 0.25 and blends 0.75 and 0.25, while position 0 would land at -0.25
      // and is held at 0.
      const double at = std::clamp((i + 0.5) * step - 0.5, 0.0, old_count - 1.0);
      const int left = static_cast<int>(at);
      const double right_share = at - left;
      mine.push_back({left, static_cast<float>(1 - right_share)});
      // At the last old position right_share is 0, so leaving out the missing neighbour loses no
      // weight.
      if (left + 1 < old_count) mine.push_back({left + 1, static_cast<float>(right_share)});
    }
  }
  return all;
}

// The sRGB decoding curve, worked out on the first call and kept, so the inner loop of resample
// does a lookup instead of a pow for each component.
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

// Inverse of to_linear. Black and white averaged give 0.5 here, which encodes to 188 and not 128.
// The clamp matters because rounded weights can add up to slightly over 1, and 256 would wrap to 0
// in the cast.
std::uint8_t from_linear(float linear) {
  const double c = std::clamp<double>(linear, 0, 1);
  const double v = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(v * 255));
}

// The old position whose pixel lies under the centre of each new one.
std::vector<std::size_t> centres(int old_count, int new_count) {
  std::vector<std::size_t> from(static_cast<std::size_t>(new_count));
  for (std::size_t i = 0; i < from.size(); ++i) {
    // This is (i + 0.5) * old_count / new_count in whole numbers, so no rounding error can shift a
    // pixel. Going from 3 to 6 gives 0, 0, 1, 1, 2, 2, and the result stays below old_count.
    from[i] = (2 * i + 1) * static_cast<std::size_t>(old_count) / (2 * static_cast<std::size_t>(new_count));
  }
  return from;
}

// `bytes` bytes a pixel, rows of `old_width` pixels.
std::vector<std::uint8_t> repeated(const std::vector<std::uint8_t>& old_pixels, std::size_t bytes, int old_width,
                                   int old_height, int width, int height) {
  const std::vector<std::size_t> across = centres(old_width, width);
  const std::vector<std::size_t> down = centres(old_height, height);
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytes);
  for (const std::size_t y : down) {
    const auto row = old_pixels.begin() + static_cast<std::ptrdiff_t>(y * static_cast<std::size_t>(old_width) * bytes);
    for (const std::size_t x : across) {
      const auto pixel = row + static_cast<std::ptrdiff_t>(x * bytes);
      pixels.insert(pixels.end(), pixel, pixel + static_cast<std::ptrdiff_t>(bytes));
    }
  }
  return pixels;
}

}  // namespace

RgbImage repeat_pixels(const RgbImage& source, int width, int height) {
  return {width, height, repeated(source.rgb, 3, source.width, source.height, width, height)};
}

IndexedPicture repeat_pixels(const IndexedPicture& source, int width, int height) {
  // Copying the whole picture first carries the palette over. The indices are then copied one byte
  // each and never blended, since a value between two indices could name an unrelated colour.
  IndexedPicture picture = source;
  picture.width = width;
  picture.height = height;
  picture.pixels = repeated(source.pixels, 1, source.width, source.height, width, height);
  return picture;
}

RgbImage cropped(const RgbImage& source, int left, int top, int width, int height) {
  RgbImage part{width, height, {}};
  part.rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (int y = top; y < top + height; ++y) {
    const auto row = source.rgb.begin() +
                     static_cast<std::ptrdiff_t>((static_cast<std::size_t>(y) * source.width + left) * 3);
    part.rgb.insert(part.rgb.end(), row, row + static_cast<std::ptrdiff_t>(width) * 3);
  }
  return part;
}

RgbImage resample(const RgbImage& source, int width, int height) {
  // An unchanged size returns an exact copy and skips the trip through floats.
  if (width == source.width && height == source.height) return source;
  const Taps across = taps(source.width, width);
  const Taps down = taps(source.height, height);
  const std::array<float, 256>& linear = to_linear();

  // Rows first, each old row narrowed (or widened) to the new width.
  const auto new_width = static_cast<std::size_t>(width);
  // Holds the old height at the new width, in linear floats, so nothing is rounded to a byte
  // between the passes. It starts at zero because the loop below adds into it.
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
    // sum is reused for each output row, so it must be cleared or the rows above would add into
    // this one.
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
