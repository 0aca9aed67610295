// torvex's picture: the one the protected-mode spinner cuts its tile from.
#include <algorithm>
#include <cmath>

#include "generators/colour_ramp.h"
#include "generators/designs.h"
#include "generators/drawn_picture.h"
#include "pc/core/hardware.h"

namespace pictures {

namespace {

// torvex's page is a screen.
constexpr int kWidth = pc::kScreenWidth;
constexpr int kHeight = pc::kScreenHeight;
constexpr int kTile = 64;

// Palette layout; every entry is given a colour.
constexpr int kSky = 0;  // 128 entries: night blue at the top to orange low down
constexpr int kSkyCount = 128;
constexpr int kSun = 128;  // 32 entries: white-hot centre to deep orange rim
constexpr int kSunCount = 32;
constexpr int kFarHills = 160;  // 32 entries: hazy violet, darker with depth
constexpr int kFarHillsCount = 32;
constexpr int kNearHills = 192;  // 32 entries: dark green, darker with depth
constexpr int kNearHillsCount = 32;
constexpr int kTileFace = 224;  // 20 entries: the tile's stone gradient
constexpr int kTileFaceCount = 20;
constexpr int kTileBorder = 244;
constexpr int kTileBevel = 245;
constexpr int kArrow = 246;  // 6 entries: gold, lighter towards the point
constexpr int kArrowCount = 6;
constexpr int kMark = 252;  // 4 entries: the corner mark's rings, dark edge to bright middle
constexpr int kMarkCount = 4;

constexpr double kSunX = 236.0;
constexpr double kSunY = 118.0;
constexpr double kSunRadius = 34.0;

double far_hill_top(int x) { return 128.0 + 12.0 * std::sin(x / 23.0) + 6.0 * std::sin(x / 9.0 + 1.0); }
double near_hill_top(int x) { return 162.0 + 14.0 * std::sin(x / 37.0 + 2.0) + 5.0 * std::sin(x / 13.0); }

int depth_shade(double depth, int first, int count) {
  const int step = static_cast<int>(depth / 2.0);
  return first + (step < count ? step : count - 1);
}

int scene_index(int x, int y) {
  const double near_top = near_hill_top(x);
  if (y >= near_top) return depth_shade(y - near_top, kNearHills, kNearHillsCount);
  const double far_top = far_hill_top(x);
  if (y >= far_top) return depth_shade(y - far_top, kFarHills, kFarHillsCount);
  const double sun_distance = std::hypot(x - kSunX, y - kSunY);
  if (sun_distance < kSunRadius) {
    return kSun + static_cast<int>(sun_distance * kSunCount / kSunRadius);
  }
  return kSky + y * (kSkyCount - 1) / (kHeight - 1);
}

// The arrow points up: a triangular head over a shaft, centred between
// columns 31 and 32. On its own it mirrors into itself left to right;
// the corner mark is what breaks that.
bool in_arrow(int x, int y) {
  const double centre = 31.5;
  const double offset = std::abs(x - centre);
  const bool head = y >= 9 && y <= 30 && offset <= (y - 9) * 20.0 / 21.0;
  const bool shaft = y > 30 && y <= 55 && offset <= 5.0;
  return head || shaft;
}

int tile_index(int x, int y) {
  const int edge = std::min(std::min(x, y), std::min(kTile - 1 - x, kTile - 1 - y));
  if (edge < 3) return kTileBorder;
  if (edge == 3) return kTileBevel;
  if (x >= 5 && x <= 14 && y >= 5 && y <= 14) {
    const int ring = std::min(std::min(x - 5, y - 5), std::min(14 - x, 14 - y));
    return kMark + std::min(ring, kMarkCount - 1);
  }
  if (in_arrow(x, y)) return kArrow + (55 - y) * kArrowCount / 47;
  return kTileFace + (x + y) * (kTileFaceCount - 1) / (2 * (kTile - 1));
}

void make_palette(IndexedPicture& picture) {
  fill_ramp(picture, kSky, kSkyCount,
            {{10, 14, 58}, {52, 34, 110}, {150, 60, 120}, {240, 130, 70}, {252, 186, 96}});
  fill_ramp(picture, kSun, kSunCount, {{255, 252, 220}, {255, 220, 120}, {246, 140, 40}});
  fill_ramp(picture, kFarHills, kFarHillsCount, {{120, 80, 130}, {70, 44, 96}, {40, 26, 60}});
  fill_ramp(picture, kNearHills, kNearHillsCount, {{40, 96, 52}, {20, 60, 34}, {6, 24, 14}});
  fill_ramp(picture, kTileFace, kTileFaceCount, {{196, 204, 214}, {120, 132, 150}, {70, 78, 96}});
  picture.palette[kTileBorder] = {24, 26, 34};
  picture.palette[kTileBevel] = {236, 240, 246};
  fill_ramp(picture, kArrow, kArrowCount, {{180, 110, 10}, {255, 214, 60}});
  fill_ramp(picture, kMark, kMarkCount, {{110, 0, 0}, {250, 60, 40}});
}

// The tile at the top left, the landscape everywhere else.
int pixel_index(int x, int y) { return x < kTile && y < kTile ? tile_index(x, y) : scene_index(x, y); }

}  // namespace

IndexedPicture make_texture_picture() {
  return drawn_picture(kWidth, kHeight, pixel_index, make_palette);
}

}  // namespace pictures
