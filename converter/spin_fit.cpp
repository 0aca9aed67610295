#include "converter/spin_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pc/core/hardware.h"
#include "rotate/rotate.h"

namespace pictures {

namespace {

constexpr int kLargestSide = 129;
// rotate turns the picture about the screen's middle.
constexpr int kCentreX = pc::kScreenWidth / 2, kCentreY = pc::kScreenHeight / 2;
// The angle repeats every 90 frames and the zoom every 244, so 10980
// frames hold every pairing that ever occurs.
constexpr int kSpinFrames = 10980;

bool on_screen(int x, int y) { return x >= 0 && x < pc::kScreenWidth && y >= 0 && y < pc::kScreenHeight; }

// The corners rotate works out for a drawn w x h at `angle`, from its own
// tables; every point it draws lies inside their parallelogram.
bool corners_on_screen(int w, int h, int angle) {
  const int c = Cosine[angle];
  const int s = Sine[angle];
  const int half_w = w / 2, half_h = h / 2;
  const int x1 = kCentreX + (-half_w * c - half_h * s) / 128, y1 = kCentreY + (-half_w * s + half_h * c) / 128;
  const int x2 = kCentreX + (half_w * c - half_h * s) / 128, y2 = kCentreY + (half_w * s + half_h * c) / 128;
  const int x3 = kCentreX + (-half_w * c + half_h * s) / 128, y3 = kCentreY + (-half_w * s - half_h * c) / 128;
  const int x4 = x2 + x3 - x1, y4 = y2 + y3 - y1;
  return on_screen(x1, y1) && on_screen(x2, y2) && on_screen(x3, y3) && on_screen(x4, y4);
}

}  // namespace

bool spin_stays_on_screen(int width, int height) {
  // rotate's own frame bookkeeping drives the cycle; its state is put back
  // afterwards, as a caller in the same process may be spinning too.
  const std::int16_t saved_angle = Angle, saved_size = Size, saved_direction = SizeDir;
  Make_Sine_Cosine_Table();
  Angle = 0;
  Size = 20;
  SizeDir = 1;
  bool stays = true;
  for (int frame = 0; frame < kSpinFrames && stays; ++frame) {
    Next_Angle_And_Size();
    stays = corners_on_screen(width * Size / 100, height * Size / 100, Angle);
  }
  Angle = saved_angle;
  Size = saved_size;
  SizeDir = saved_direction;
  return stays;
}

Size2 fit_for_spin(int source_width, int source_height) {
  const bool wide = source_width >= source_height;
  const double shape = wide ? static_cast<double>(source_height) / source_width
                            : static_cast<double>(source_width) / source_height;
  for (int longer = kLargestSide; longer > 1; --longer) {
    const int shorter = std::clamp(static_cast<int>(std::lround(longer * shape)), 1, longer);
    const Size2 size = wide ? Size2{longer, shorter} : Size2{shorter, longer};
    if (spin_stays_on_screen(size.width, size.height)) return size;
  }
  return {1, 1};
}

}  // namespace pictures
