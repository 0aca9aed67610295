#include "pc/sdl/crt_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pc/core/hardware.h"

namespace pc {

namespace {

// The double scan: each frame row is two scan lines. Where the output has
// fewer than 1.5 rows for each (under 600 rows), 400 lines would only blur
// into a flat grey: each frame row is then one line.
constexpr int kScanLines = 2 * kScreenHeight;
constexpr int kLeastRowsForDoubleScan = 600;
// The beam's height, as the standard deviation of its profile, in scan
// lines: the gaps between lines fall to about a quarter of a line's middle,
// which reads as scan lines at any size without hiding the picture.
constexpr double kBeamSpread = 0.3;
// How much the colours are brightened, so that lines and gaps together are
// about as bright as the flat picture was (the brightest clip, and keep
// their light further into the gaps).
constexpr int kLineGain = 320;  // in 256ths: 1.25
// How much darker the corners are than the middle.
constexpr double kCornerShade = 0.22;
// The width of the soft edge between two frame pixels across, as a share
// of a pixel: a beam swept along a line changes colour over about this.
constexpr double kEdgeSoftness = 0.5;
// Shades from one pixel to the next across an edge: a quarter's steps are
// finer than an edge of one or two output pixels shows.
constexpr int kShadesAPixel = 4;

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

// Each channel half way from a to b (rounded down).
std::uint32_t average(std::uint32_t a, std::uint32_t b) { return (a & b) + (((a ^ b) & 0xFEFEFEFEu) >> 1); }

}  // namespace

CrtScale::CrtScale(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      rows_(static_cast<std::size_t>(height_)),
      beam_rows_(static_cast<std::size_t>(width_) * kScreenHeight) {
  for (int x = 0; x < kScreenWidth; ++x) {
    darkening_[static_cast<std::size_t>(x)] =
        static_cast<int>(std::lround(256 * edge_shade(2.0 * (x + 0.5) / kScreenWidth - 1)));
  }
  for (int x = 0; x < width_; ++x) {
    // Where the column's middle lies, in frame pixels from the first's middle.
    const double at = (x + 0.5) * kScreenWidth / width_ - 0.5;
    const int first = std::clamp(static_cast<int>(std::floor(at)), 0, kScreenWidth - 1);
    const double into = at - first;
    // Flat inside a pixel, a smooth step across its edge.
    const double t = std::clamp((into - 0.5) / kEdgeSoftness + 0.5, 0.0, 1.0);
    const double next = t * t * (3 - 2 * t);
    // In quarters of the way to the next pixel (a full one is that pixel).
    const int shade = std::min(first * kShadesAPixel + static_cast<int>(std::lround(next * kShadesAPixel)),
                               (kScreenWidth - 1) * kShadesAPixel);
    if (!runs_.empty() && runs_.back().shade == shade) {
      ++runs_.back().count;
    } else {
      runs_.push_back({shade, 1});
    }
  }
  const int lines = height_ >= kLeastRowsForDoubleScan ? kScanLines : kScreenHeight;
  const int rows_a_line = kScanLines / lines;
  const double lines_per_pixel = static_cast<double>(lines) / height_;
  for (int y = 0; y < height_; ++y) {
    const double from = y * lines_per_pixel - 0.5, to = from + lines_per_pixel;
    // The two scan lines nearest the pixel's middle; a third is too far
    // off to add anything.
    const int near = std::clamp(static_cast<int>(std::floor((from + to) / 2)), 0, lines - 2);
    // A line's middle is 128: the weights of a row never sum past it.
    const double shade = 127.5 / (1 + beam(1)) * edge_shade(2.0 * (y + 0.5) / height_ - 1);
    const int w0 = static_cast<int>(std::lround(shade * light(from, to, near)));
    // Rounded, the two could come to 129, which would wrap.
    const int w1 = std::min(128 - w0, static_cast<int>(std::lround(shade * light(from, to, near + 1))));
    Row& r = rows_[static_cast<std::size_t>(y)];
    r.first = near * rows_a_line / 2;
    r.second = (near + 1) * rows_a_line / 2;
    if (r.first == r.second) {
      r.first_weight = w0 + w1;
    } else {
      r.first_weight = w0;
      r.second_weight = w1;
    }
  }
}

void CrtScale::draw_beam_rows(const std::uint8_t* frame, const std::array<std::uint32_t, 256>& colours) {
  // Each pixel of a row, darkened as its column lies across, and the three
  // shades between it and the next: then each output column is one of these.
  std::array<std::uint32_t, kScreenWidth * kShadesAPixel> shades{};
  std::uint32_t* out = beam_rows_.data();
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* in = frame + static_cast<std::size_t>(y) * kScreenWidth;
    std::uint32_t next = scaled(colours[in[0]], static_cast<std::uint32_t>(darkening_[0]));
    for (std::size_t x = 0; x < kScreenWidth; ++x) {
      const std::uint32_t a = next;
      if (x + 1 < kScreenWidth) next = scaled(colours[in[x + 1]], static_cast<std::uint32_t>(darkening_[x + 1]));
      const std::uint32_t half = average(a, next);
      std::uint32_t* at = &shades[x * kShadesAPixel];
      at[0] = a;
      at[1] = average(a, half);
      at[2] = half;
      at[3] = average(half, next);
    }
    for (const Run& r : runs_) {
      std::fill_n(out, r.count, shades[static_cast<std::size_t>(r.shade)]);
      out += r.count;
    }
  }
}

void CrtScale::draw(const std::uint8_t* frame, const std::array<std::uint32_t, 256>& colours, void* out,
                    int pitch) {
  std::array<std::uint32_t, 256> bright;
  for (std::size_t i = 0; i < bright.size(); ++i) {
    std::uint32_t c = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      c |= std::min<std::uint32_t>(255, (((colours[i] >> shift) & 0xFF) * kLineGain + 128) >> 8) << shift;
    }
    bright[i] = c;
  }
  draw_beam_rows(frame, bright);
  const auto n = static_cast<std::size_t>(width_) * 4;
  auto* line = static_cast<std::uint8_t*>(out);
  for (const Row& r : rows_) {
    // Byte by byte, each channel alike (the fourth, alpha, too: the
    // outputs ignore it).
    const auto* a = reinterpret_cast<const std::uint8_t*>(beam_rows_.data() + static_cast<std::size_t>(r.first) * width_);
    const auto* b = reinterpret_cast<const std::uint8_t*>(beam_rows_.data() + static_cast<std::size_t>(r.second) * width_);
    const auto wa = static_cast<std::uint16_t>(r.first_weight), wb = static_cast<std::uint16_t>(r.second_weight);
    // In 16 bits (255 times the weights' sum, at most 128, fits), and
    // never past 255: plain loops the compiler does many bytes at a time.
    if (wb == 0) {
      for (std::size_t i = 0; i < n; ++i) {
        line[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(a[i] * wa) >> 7);
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        line[i] = static_cast<std::uint8_t>(
            static_cast<std::uint16_t>(static_cast<std::uint16_t>(a[i] * wa) + static_cast<std::uint16_t>(b[i] * wb)) >> 7);
      }
    }
    line += pitch;
  }
}

}  // namespace pc
