/*
 * Draws four synthetic photos by evaluating a colour formula at each pixel. Every shader turns a
 * position (u, v) in 0..1 into a Colour of doubles, built from blends and, in two of them, from
 * hashed noise. draw samples a shader over the whole image and rounds to 8-bit RGB, and
 * drawn_photos runs it once per shader. Nothing here keeps state or draws random numbers, so a
 * repeated call with the same size gives the same pictures.
 */
#include "converter/drawn_photos.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace pictures {

namespace {

struct Colour {
  double r = 0, g = 0, b = 0;  // 0..1
};

Colour mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour scaled(Colour c, double k) { return {c.r * k, c.g * k, c.b * k}; }

// Smooth value noise in 0..1, the grain of skin, foliage and cloth.
double noise(double x, double y) {
  // Hashes a grid corner to a fixed value in 0..1. The arithmetic is unsigned, so it wraps by
  // definition, for negative corners too.
  const auto lattice = [](int ix, int iy) {
    std::uint32_t h = static_cast<std::uint32_t>(ix) * 374761393u + static_cast<std::uint32_t>(iy) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
  };
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const double fx = x - ix, fy = y - iy;
  // Smoothstep weights: the slope is zero at both cell edges, so neighbouring cells join without a
  // crease. A fraction of 0.25 becomes 0.15625, and 0.5 stays 0.5.
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double top = lattice(ix, iy) + (lattice(ix + 1, iy) - lattice(ix, iy)) * sx;
  const double bottom = lattice(ix, iy + 1) + (lattice(ix + 1, iy + 1) - lattice(ix, iy + 1)) * sx;
  return top + (bottom - top) * sy;
}

// The three weights add up to 1, so the sum stays in 0..1 like noise itself.
double grain(double x, double y) {
  return 0.5 * noise(x, y) + 0.3 * noise(2.1 * x, 2.1 * y) + 0.2 * noise(4.3 * x, 4.3 * y);
}

// u, v run over 0..1 across and down.
using Shader = std::function<Colour(double u, double v)>;

Colour gradients(double u, double v) {
  const Colour sky = mix({0.10, 0.20, 0.55}, {0.95, 0.60, 0.35}, v);
  const double glow = std::exp(-((u - 0.7) * (u - 0.7) + (v - 0.3) * (v - 0.3)) * 8);
  return mix(mix(sky, {0.2, 0.8, 0.6}, u * (1 - v)), {1.0, 0.95, 0.8}, glow);
}

Colour skin(double u, double v) {
  const Colour backdrop = mix({0.35, 0.28, 0.25}, {0.55, 0.45, 0.38}, grain(u * 6, v * 6));
  const double dx = (u - 0.5) / 0.28, dy = (v - 0.52) / 0.38;
  const double r2 = dx * dx + dy * dy;
  // Outside the face's ellipse; returning here also keeps the square root below from a negative
  // argument. The ring up to 1.35 is dark only in the upper part, as hair.
  if (r2 >= 1) {
    return v < 0.45 && std::abs(u - 0.5) < 0.36 && r2 < 1.35 ? scaled({0.22, 0.14, 0.09}, 0.7 + 0.6 * grain(u * 40, v * 8))
                                                             : backdrop;
  }
  // A lit sphere: the light from the upper left, warm shadows.
  const double nz = std::sqrt(1 - r2);
  const double light = std::clamp(0.35 + 0.65 * (-0.4 * dx - 0.5 * dy + 0.77 * nz), 0.0, 1.0);
  Colour face = mix({0.45, 0.25, 0.18}, {0.98, 0.80, 0.68}, light);
  // The absolute value mirrors one spot into two, centred at dx = -0.5 and 0.5.
  const double cheeks = std::exp(-((std::abs(dx) - 0.5) * (std::abs(dx) - 0.5) + (dy - 0.25) * (dy - 0.25)) * 12);
  face = mix(face, {0.90, 0.50, 0.45}, 0.35 * cheeks);
  return scaled(face, 0.94 + 0.08 * grain(u * 30, v * 30));
}

Colour edges(double u, double v) {
  const int cx = static_cast<int>(u * 8), cy = static_cast<int>(v * 6);
  Colour c = (cx + cy) % 2 ? Colour{0.95, 0.95, 0.9} : Colour{0.05, 0.05, 0.1};
  if (u > 0.55 && std::fmod(v * 40, 2.0) < 1) c = {0.9, 0.1, 0.1};
  const double disc = (u - 0.3) * (u - 0.3) + (v - 0.6) * (v - 0.6);
  // Later shapes paint over earlier ones, so the small disc must follow the large one. The limits
  // are squared radii: 0.04 is a radius of 0.2, 0.01 one of 0.1.
  if (disc < 0.04) c = {0.1, 0.3, 0.95};
  if (disc < 0.01) c = {1.0, 0.85, 0.0};
  if (std::abs(u - v) < 0.01) c = {0.0, 0.7, 0.2};
  return c;
}

Colour landscape(double u, double v) {
  // Stays between 0.43 and 0.75, so neither division below, by ridge or by 1 - ridge, can meet
  // zero.
  const double ridge = 0.55 + 0.12 * std::sin(u * 7) + 0.08 * noise(u * 9, 3);
  if (v < ridge) {
    const Colour sky = mix({0.25, 0.45, 0.85}, {0.85, 0.75, 0.65}, v / ridge);
    const double sun = (u - 0.25) * (u - 0.25) + (v - 0.2) * (v - 0.2);
    if (sun < 0.003) return {1.0, 0.97, 0.85};
    return mix(sky, {1.0, 0.9, 0.6}, 0.02 / (sun + 0.02) * 0.6);
  }
  const double depth = (v - ridge) / (1 - ridge);
  const Colour grass = mix({0.15, 0.35, 0.12}, {0.45, 0.55, 0.2}, grain(u * 50, v * 50));
  return scaled(grass, 0.6 + 0.5 * depth);
}

RgbImage draw(const Shader& shade, int width, int height) {
  RgbImage image;
  image.width = width;
  image.height = height;
  const auto to_byte = [](double c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Samples at pixel centres: a width of 4 gives u = 0.125, 0.375, 0.625 and 0.875, never 0 or
      // 1.
      const Colour c = shade((x + 0.5) / width, (y + 0.5) / height);
      image.rgb.insert(image.rgb.end(), {to_byte(c.r), to_byte(c.g), to_byte(c.b)});
    }
  }
  return image;
}

}  // namespace

std::vector<SamplePhoto> drawn_photos(int width, int height) {
  return {
      {"gradients", draw(gradients, width, height)},
      {"skin", draw(skin, width, height)},
      {"edges", draw(edges, width, height)},
      {"landscape", draw(landscape, width, height)},
  };
}

}  // namespace pictures
