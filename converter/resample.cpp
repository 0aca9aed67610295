#include "converter/resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace pictures {

namespace {

// Lanczos-3: sin(pi x) / (pi x) windowed by its own stretch to three lobes.
// Among the common resizers' filters it keeps the most fine detail without
// ringing that shows, and a shrunken photo is judged against theirs.
constexpr double kLobes = 3;

double lanczos(double x) {
  if (x == 0) return 1;
  if (x <= -kLobes || x >= kLobes) return 0;
  const double px = std::numbers::pi * x;
  return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// Weights are whole numbers of this many bits, their sum exactly one, so
// that the sums are done in integers: the same bytes on every machine and
// compiler (the page's WebAssembly included), and a flat area stays flat.
constexpr int kWeightBits = 14;
constexpr int kOne = 1 << kWeightBits;

struct Taps {
  int first = 0;                // the first old position taken
  std::vector<std::int32_t> weights;
};

// For each new position along an axis of `old_count` positions, the run of
// old ones it takes and their weights. Shrinking, the filter is stretched
// by the step so that every old pixel counts; growing, it interpolates.
std::vector<Taps> taps(int old_count, int new_count) {
  std::vector<Taps> all(static_cast<std::size_t>(new_count));
  const double step = static_cast<double>(old_count) / new_count;
  const double stretch = std::max(1.0, step);
  const double reach = kLobes * stretch;
  std::vector<double> exact;
  for (int i = 0; i < new_count; ++i) {
    const double centre = (i + 0.5) * step;
    const int first = std::max(0, static_cast<int>(std::floor(centre - reach + 0.5)));
    const int last = std::min(old_count, static_cast<int>(std::floor(centre + reach + 0.5)));
    exact.clear();
    double sum = 0;
    for (int j = first; j < last; ++j) {
      exact.push_back(lanczos((j + 0.5 - centre) / stretch));
      sum += exact.back();
    }
    Taps& mine = all[static_cast<std::size_t>(i)];
    mine.first = first;
    std::int32_t total = 0;
    std::size_t largest = 0;
    for (std::size_t k = 0; k < exact.size(); ++k) {
      mine.weights.push_back(static_cast<std::int32_t>(std::lround(exact[k] / sum * kOne)));
      total += mine.weights.back();
      if (mine.weights[k] > mine.weights[largest]) largest = k;
    }
    mine.weights[largest] += kOne - total;  // rounding's remainder where it shows least
  }
  return all;
}

// The old position whose pixel lies under the centre of each new one.
std::vector<std::size_t> centres(int old_count, int new_count) {
  std::vector<std::size_t> from(static_cast<std::size_t>(new_count));
  for (std::size_t i = 0; i < from.size(); ++i) {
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
  if (width == source.width && height == source.height) return source;
  const std::vector<Taps> across = taps(source.width, width);
  const std::vector<Taps> down = taps(source.height, height);

  // Rows first, each old row narrowed (or widened) to the new width; the
  // sums keep kCarried bits below the 8 of a component for the second pass.
  constexpr int kCarried = 6;
  const auto new_width = static_cast<std::size_t>(width);
  std::vector<std::int32_t> rows(static_cast<std::size_t>(source.height) * new_width * 3);
  for (int y = 0; y < source.height; ++y) {
    const std::uint8_t* old_row = source.rgb.data() + static_cast<std::size_t>(y) * source.width * 3;
    std::int32_t* new_row = rows.data() + static_cast<std::size_t>(y) * new_width * 3;
    for (std::size_t x = 0; x < new_width; ++x) {
      const Taps& tap = across[x];
      const std::uint8_t* from = old_row + static_cast<std::size_t>(tap.first) * 3;
      std::int32_t r = 0, g = 0, b = 0;
      for (const std::int32_t weight : tap.weights) {
        r += weight * from[0];
        g += weight * from[1];
        b += weight * from[2];
        from += 3;
      }
      constexpr int kShift = kWeightBits - kCarried;
      constexpr std::int32_t kHalf = 1 << (kShift - 1);
      new_row[3 * x] = (r + kHalf) >> kShift;
      new_row[3 * x + 1] = (g + kHalf) >> kShift;
      new_row[3 * x + 2] = (b + kHalf) >> kShift;
    }
  }

  RgbImage scaled;
  scaled.width = width;
  scaled.height = height;
  scaled.rgb.resize(static_cast<std::size_t>(height) * new_width * 3);
  std::vector<std::int32_t> sum(new_width * 3);
  constexpr int kShift = kWeightBits + kCarried;
  constexpr std::int32_t kHalf = 1 << (kShift - 1);
  for (int y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), kHalf);
    const Taps& tap = down[static_cast<std::size_t>(y)];
    const std::int32_t* row = rows.data() + static_cast<std::size_t>(tap.first) * new_width * 3;
    for (const std::int32_t weight : tap.weights) {
      for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += weight * row[i];
      row += new_width * 3;
    }
    std::uint8_t* out = scaled.rgb.data() + static_cast<std::size_t>(y) * new_width * 3;
    for (std::size_t i = 0; i < sum.size(); ++i) out[i] = static_cast<std::uint8_t>(std::clamp(sum[i] >> kShift, 0, 255));
  }
  return scaled;
}

}  // namespace pictures
