#include "pc/sdl/sharp_scale.h"

#include <algorithm>
#include <cstring>

#include "pc/core/hardware.h"
#include "pc/core/view.h"

namespace pc {

namespace {

// The taps of one axis: `source` frame pixels repeated k times (the least
// whole number that covers `size`), then sampled at the centres of `size`
// output pixels with linear filtering.
std::vector<SharpScale::Tap> taps(int source, int size) {
  const long k = prescale(size, source);
  const long blown = source * k;
  std::vector<SharpScale::Tap> out(static_cast<std::size_t>(size));
  for (int o = 0; o < size; ++o) {
    // Centre of output pixel o in blown-up pixels, less half a pixel, times
    // 2 * size: never negative, since the blown-up frame is at least as big.
    const long at = (2L * o + 1) * blown - size;
    const long whole = at / (2L * size);
    const long fraction = ((at % (2L * size)) * 256 + size) / (2L * size);  // rounded
    const long left = whole / k;
    const long right = std::min<long>(whole + 1, blown - 1) / k;
    SharpScale::Tap& tap = out[static_cast<std::size_t>(o)];
    tap.first = static_cast<int>(left);
    tap.weight = right == left ? 0 : static_cast<int>(fraction);
  }
  return out;
}

// Each of the four 8-bit channels moved `weight` / 256 of the way from a to
// b, rounded; two channels at a time, each in 16 bits of its own.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  constexpr std::uint32_t kHalf = 0x00800080u;
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t even = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight + kHalf) >> 8) & 0x00FF00FFu;
  const std::uint32_t odd = (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight + kHalf) & 0xFF00FF00u;
  return even | odd;
}

}  // namespace

SharpScale::SharpScale(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      columns_(taps(kScreenWidth, width_)),
      rows_(taps(kScreenHeight, height_)) {
  for (const Tap& t : columns_) {
    if (t.weight == 0 && !runs_.empty() && runs_.back().tap.weight == 0 && runs_.back().tap.first == t.first) {
      ++runs_.back().count;
    } else {
      runs_.push_back({t, 1});
    }
  }
}

void SharpScale::draw(const std::uint8_t* frame, const std::array<std::uint32_t, 256>& colours, void* out,
                      int pitch) const {
  // One row at the frame's width (a frame row, or two mixed), then spread
  // across the output row by the column runs.
  std::array<std::uint32_t, kScreenWidth> source{};
  auto* line = static_cast<std::uint8_t*>(out);
  const std::size_t bytes = columns_.size() * sizeof(std::uint32_t);
  const Tap* previous = nullptr;
  for (const Tap& t : rows_) {
    if (previous && t.first == previous->first && t.weight == previous->weight) {
      std::memcpy(line, line - pitch, bytes);  // the same output row again
      line += pitch;
      continue;
    }
    const std::uint8_t* in = frame + static_cast<std::size_t>(t.first) * kScreenWidth;
    if (t.weight == 0) {
      for (int x = 0; x < kScreenWidth; ++x) source[static_cast<std::size_t>(x)] = colours[in[x]];
    } else {
      const auto weight = static_cast<std::uint32_t>(t.weight);
      for (int x = 0; x < kScreenWidth; ++x) {
        source[static_cast<std::size_t>(x)] = mix(colours[in[x]], colours[in[x + kScreenWidth]], weight);
      }
    }
    auto* o = reinterpret_cast<std::uint32_t*>(line);
    for (const Run& r : runs_) {
      const std::uint32_t a = source[static_cast<std::size_t>(r.tap.first)];
      if (r.tap.weight == 0) {
        std::fill_n(o, r.count, a);
      } else {
        *o = mix(a, source[static_cast<std::size_t>(r.tap.first) + 1], static_cast<std::uint32_t>(r.tap.weight));
      }
      o += r.count;
    }
    previous = &t;
    line += pitch;
  }
}

}  // namespace pc
