#include "display/sdl/crt_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/core/hardware.h"

namespace pc {

namespace {

// The double scan: each frame row is two scan lines.
constexpr int kScanLines = 2 * kScreenHeight;
// The beam's height, as the standard deviation of its profile, in scan
// lines: the gaps between lines fall to about a quarter of a line's middle,
// which reads as scan lines at any size without hiding the picture.
constexpr double kBeamSpread = 0.27;
// How much a scan line is brightened, so that lines and gaps together are
// about as bright as the flat picture was; the brightest colours clip at
// the line's middle and so look to bloom into the gaps.
constexpr double kLineGain = 1.45;
// How much darker the corners are than the middle.
constexpr double kCornerShade = 0.22;
// The width of the soft edge between two frame pixels across, as a share
// of a pixel: a beam swept along a line changes colour over about this.
constexpr double kEdgeSoftness = 0.5;

double beam(double distance) { return std::exp(-0.5 * (distance / kBeamSpread) * (distance / kBeamSpread)); }

// The light that falls into an output pixel from scan line `line`, the
// pixel spanning [from, to) in scan lines: the beam averaged over it.
double light(double from, double to, int line) {
  constexpr int kSamples = 8;
  double sum = 0;
  for (int i = 0; i < kSamples; ++i) sum += beam(from + (to - from) * (i + 0.5) / kSamples - line);
  return sum / kSamples;
}

// Darkening towards the edges, 1 in the middle, `1 - kCornerShade / 2` at
// a side's edge: `at` runs from -1 to 1 across the box.
double edge_shade(double at) { return 1.0 - kCornerShade / 2 * at * at * at * at; }

// Each channel of `a` times `weight` / 256.
std::uint32_t scaled(std::uint32_t a, std::uint32_t weight) {
  const std::uint32_t even = (((a & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  const std::uint32_t odd = (((a >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
  return even | odd;
}

// Each channel moved `weight` / 256 of the way from a to b.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t even = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  const std::uint32_t odd = (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
  return even | odd;
}

}  // namespace

CrtScale::CrtScale(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      columns_(static_cast<std::size_t>(width_)),
      rows_(static_cast<std::size_t>(height_)),
      beam_rows_(static_cast<std::size_t>(width_) * kScreenHeight) {
  for (int x = 0; x < width_; ++x) {
    // Where the column's middle lies, in frame pixels from the first's middle.
    const double at = (x + 0.5) * kScreenWidth / width_ - 0.5;
    const int first = std::clamp(static_cast<int>(std::floor(at)), 0, kScreenWidth - 1);
    const double into = at - first;
    // Flat inside a pixel, a smooth step across its edge.
    const double t = std::clamp((into - 0.5) / kEdgeSoftness + 0.5, 0.0, 1.0);
    const double next = t * t * (3 - 2 * t);
    Column& c = columns_[static_cast<std::size_t>(x)];
    c.first = first;
    c.weight = first + 1 < kScreenWidth ? static_cast<int>(std::lround(next * 256)) : 0;
    c.shade = static_cast<int>(std::lround(256 * edge_shade(2.0 * (x + 0.5) / width_ - 1)));
  }
  const double lines_per_pixel = static_cast<double>(kScanLines) / height_;
  for (int y = 0; y < height_; ++y) {
    const double from = y * lines_per_pixel - 0.5, to = from + lines_per_pixel;
    // The two scan lines nearest the pixel's middle; a third is too far
    // off to add anything.
    const int near = std::clamp(static_cast<int>(std::floor((from + to) / 2)), 0, kScanLines - 2);
    const double shade = kLineGain * 128 * edge_shade(2.0 * (y + 0.5) / height_ - 1);
    const int w0 = static_cast<int>(std::lround(shade * light(from, to, near)));
    const int w1 = static_cast<int>(std::lround(shade * light(from, to, near + 1)));
    Row& r = rows_[static_cast<std::size_t>(y)];
    r.first = near / 2;
    r.second = (near + 1) / 2;
    if (r.first == r.second) {
      r.first_weight = w0 + w1;
    } else {
      r.first_weight = w0;
      r.second_weight = w1;
    }
  }
}

void CrtScale::draw_beam_rows(const std::uint8_t* frame, const std::array<std::uint32_t, 256>& colours) {
  std::uint32_t* out = beam_rows_.data();
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* in = frame + static_cast<std::size_t>(y) * kScreenWidth;
    for (const Column& c : columns_) {
      const std::uint32_t a = colours[in[c.first]];
      const std::uint32_t mixed = c.weight ? mix(a, colours[in[c.first + 1]], static_cast<std::uint32_t>(c.weight)) : a;
      *out++ = scaled(mixed, static_cast<std::uint32_t>(c.shade));
    }
  }
}

void CrtScale::draw(const std::uint8_t* frame, const std::array<std::uint32_t, 256>& colours, void* out,
                    int pitch) {
  draw_beam_rows(frame, colours);
  const auto n = static_cast<std::size_t>(width_) * 4;
  auto* line = static_cast<std::uint8_t*>(out);
  for (const Row& r : rows_) {
    // Byte by byte, each channel alike (the fourth, alpha, too: the
    // outputs ignore it), clipped at full brightness.
    const auto* a = reinterpret_cast<const std::uint8_t*>(beam_rows_.data() + static_cast<std::size_t>(r.first) * width_);
    const auto* b = reinterpret_cast<const std::uint8_t*>(beam_rows_.data() + static_cast<std::size_t>(r.second) * width_);
    const auto wa = static_cast<std::uint16_t>(r.first_weight), wb = static_cast<std::uint16_t>(r.second_weight);
    if (wb == 0) {
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t v = static_cast<std::uint16_t>((a[i] * wa) >> 7);
        line[i] = static_cast<std::uint8_t>(std::min<std::uint16_t>(v, 255));
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t v = static_cast<std::uint16_t>((a[i] * wa + b[i] * wb) >> 7);
        line[i] = static_cast<std::uint8_t>(std::min<std::uint16_t>(v, 255));
      }
    }
    line += pitch;
  }
}

}  // namespace pc
