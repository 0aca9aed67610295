// The CPU's sharp scale: the same picture as blowing the frame up by whole
// numbers and smoothing that down to the output, as the GPU path does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "pc/sdl/sharp_scale.h"

namespace {

constexpr int kW = 320, kH = 200;

std::vector<std::uint8_t> patterned_frame() {
  std::vector<std::uint8_t> frame(kW * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) frame[static_cast<std::size_t>(y * kW + x)] = static_cast<std::uint8_t>((x * 7) ^ (y * 13));
  }
  return frame;
}

// Channels far apart from one index to the next, so a wrong tap shows.
std::array<std::uint32_t, 256> contrasting_colours() {
  std::array<std::uint32_t, 256> c{};
  for (std::uint32_t i = 0; i < 256; ++i) c[i] = 0xFF000000u | ((i * 97 & 255) << 16) | ((i * 31 & 255) << 8) | (255 - i);
  return c;
}

std::vector<std::uint32_t> draw(const pc::SharpScale& scale, const std::vector<std::uint8_t>& frame,
                                const std::array<std::uint32_t, 256>& colours) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(scale.width() * scale.height()), 0xDEADBEEF);
  scale.draw(frame.data(), colours, out.data(), scale.width() * 4);
  return out;
}

// Linear filtering, clamped at the edges, of the frame repeated k times
// each way, sampled at the centre of output pixel (ox, oy).
double reference(const std::vector<std::uint8_t>& frame, const std::array<std::uint32_t, 256>& colours, int width,
                 int height, int ox, int oy, int shift) {
  const int kx = (width + kW - 1) / kW, ky = (height + kH - 1) / kH;
  const double px = (ox + 0.5) * kW * kx / width - 0.5, py = (oy + 0.5) * kH * ky / height - 0.5;
  const int x0 = static_cast<int>(std::floor(px)), y0 = static_cast<int>(std::floor(py));
  const double fx = px - x0, fy = py - y0;
  auto at = [&](int bx, int by) {
    bx = std::clamp(bx, 0, kW * kx - 1);
    by = std::clamp(by, 0, kH * ky - 1);
    return static_cast<double>((colours[frame[static_cast<std::size_t>(by / ky * kW + bx / kx)]] >> shift) & 255);
  };
  return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) + (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

TEST(SharpScale, MatchesSmoothingTheWholeNumberBlowUp) {
  const auto frame = patterned_frame();
  const auto colours = contrasting_colours();
  const std::pair<int, int> sizes[] = {{320, 200}, {960, 720}, {1440, 1080}, {333, 250}, {160, 120}, {1023, 767}};
  for (auto [width, height] : sizes) {
    const pc::SharpScale scale(width, height);
    const auto out = draw(scale, frame, colours);
    double worst = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        for (int shift : {0, 8, 16}) {
          const double got = (out[static_cast<std::size_t>(y * width + x)] >> shift) & 255;
          worst = std::max(worst, std::abs(got - reference(frame, colours, width, height, x, y, shift)));
        }
      }
    }
    // Two mixes, each in 8-bit steps, may each round a step away.
    EXPECT_LE(worst, 2.0) << width << " x " << height;
  }
}

TEST(SharpScale, WholeMultiplesRepeatPixelsWithoutMixing) {
  const auto frame = patterned_frame();
  const auto colours = contrasting_colours();
  for (int k : {1, 2, 3, 5}) {
    const pc::SharpScale scale(kW * k, kH * k);
    const auto out = draw(scale, frame, colours);
    for (int y = 0; y < kH * k; ++y) {
      for (int x = 0; x < kW * k; ++x) {
        ASSERT_EQ(out[static_cast<std::size_t>(y * kW * k + x)], colours[frame[static_cast<std::size_t>(y / k * kW + x / k)]])
            << "k " << k << " at " << x << ", " << y;
      }
    }
  }
}

TEST(SharpScale, WritesOnlyItsOwnRowsOfAWiderBuffer) {
  const auto frame = patterned_frame();
  const pc::SharpScale scale(400, 300);
  const int pitch_pixels = 450;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch_pixels * 300), 0x12345678);
  scale.draw(frame.data(), contrasting_colours(), out.data(), pitch_pixels * 4);
  for (int y = 0; y < 300; ++y) {
    for (int x = 400; x < pitch_pixels; ++x) ASSERT_EQ(out[static_cast<std::size_t>(y * pitch_pixels + x)], 0x12345678u);
  }
}

}  // namespace
