#include "sharp_scale.h"

#include <algorithm>
#include <cstring>

#include "pc.h"

namespace pc {

namespace {

// The taps of one axis: `source` frame pixels repeated k times (the least
// whole number that covers `size`), then sampled at the centres of `size`
// output pixels with linear filtering.
std::vector<SharpScale::Tap> taps(int source, int size) {
  const long k = (size + source - 1) / source;
  const long blown = source * k;
  std::vector<SharpScale::Tap> out(static_cast<std::size_t>(size));
  for (int o = 0; o < size; ++o) {
    // Centre of output pixel o in blown-up pixels, less half a pixel, times
    // 2 * size: never negative, since the blown-up frame is at least as big.
    const long at = (2L * o + 1) * blown - size;
    const long whole = at / (2L * size);
    const long fraction = (at % (2L * size)) * 256 / (2L * size);
    const long left = whole / k;
    const long right = std::min<long>(whole + 1, blown - 1) / k;
    SharpScale::Tap& tap = out[static_cast<std::size_t>(o)];
    tap.first = static_cast<int>(left);
    tap.weight = right == left ? 0 : static_cast<int>(fraction);
  }
  return out;
}

// Each of the four 8-bit channels moved `weight` / 256 of the way from a to b.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t even = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  const std::uint32_t odd = (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
  return even | odd;
}

}  // namespace

SharpScale::SharpScale(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      columns_(taps(kScreenWidth, width_)),
      rows_(taps(kScreenHeight, height_)) {}

void SharpScale::draw(const std::uint8_t* frame, const std::array<std::uint32_t, 256>& colours, void* out,
                      int pitch) const {
  // One frame row scaled across, kept while the output rows that use it go by.
  std::vector<std::uint32_t> across[2] = {std::vector<std::uint32_t>(columns_.size()),
                                          std::vector<std::uint32_t>(columns_.size())};
  int held[2] = {-1, -1};
  auto scaled_row = [&](int y) -> const std::uint32_t* {
    for (int i = 0; i < 2; ++i) {
      if (held[i] == y) return across[i].data();
    }
    const int slot = held[0] == y - 1 ? 1 : 0;  // keep the row above, the likely partner
    const std::uint8_t* in = frame + static_cast<std::size_t>(y) * kScreenWidth;
    std::uint32_t* row = across[slot].data();
    for (std::size_t x = 0; x < columns_.size(); ++x) {
      const Tap t = columns_[x];
      const std::uint32_t a = colours[in[t.first]];
      row[x] = t.weight == 0 ? a : mix(a, colours[in[t.first + 1]], static_cast<std::uint32_t>(t.weight));
    }
    held[slot] = y;
    return row;
  };

  auto* line = static_cast<std::uint8_t*>(out);
  const std::size_t bytes = columns_.size() * sizeof(std::uint32_t);
  const Tap* previous = nullptr;
  for (const Tap& t : rows_) {
    if (previous && t.weight == 0 && previous->weight == 0 && previous->first == t.first) {
      std::memcpy(line, line - pitch, bytes);  // the same frame row again
    } else if (t.weight == 0) {
      std::memcpy(line, scaled_row(t.first), bytes);
    } else {
      const std::uint32_t* a = scaled_row(t.first);
      const std::uint32_t* b = scaled_row(t.first + 1);
      auto* o = reinterpret_cast<std::uint32_t*>(line);
      for (std::size_t x = 0; x < columns_.size(); ++x) o[x] = mix(a[x], b[x], static_cast<std::uint32_t>(t.weight));
    }
    previous = &t;
    line += pitch;
  }
}

}  // namespace pc
