// rotate's picture: the one the real-mode spinner turns.
#include <cmath>

#include "generators/colour_ramp.h"
#include "generators/designs.h"
#include "generators/drawn_picture.h"

namespace pictures {

namespace {

constexpr int kSide = 128;

// Palette layout; every entry is given a colour.
constexpr int kBackground = 0;  // 192 entries: the gradient
constexpr int kBackgroundCount = 192;
constexpr int kGlyph = 192;  // 32 entries: the "F", pale at its top, orange at its foot
constexpr int kGlyphCount = 32;
constexpr int kShadow = 224;  // 8 entries: the gradient darkened, under the "F"
constexpr int kShadowCount = 8;
constexpr int kMarker = 232;  // 23 entries: the disc, bright centre to dark rim
constexpr int kMarkerCount = 23;
constexpr int kReserved = 255;  // the spinner's own dark blue; left unused by the pixels

// The "F": a stem and two bars, all in the upper-left quarter and a bit.
bool in_glyph(int x, int y) {
  const bool stem = x >= 14 && x <= 33 && y >= 12 && y <= 78;
  const bool top_bar = x >= 14 && x <= 72 && y >= 12 && y <= 28;
  const bool middle_bar = x >= 14 && x <= 58 && y >= 40 && y <= 54;
  return stem || top_bar || middle_bar;
}
constexpr int kGlyphTop = 12;
constexpr int kGlyphBottom = 78;
constexpr int kShadowOffset = 4;

constexpr int kMarkerX = 108;
constexpr int kMarkerY = 108;
constexpr int kMarkerRadius = 13;

// Runs twice as fast down as across, so even the background alone is not
// symmetric about the diagonal.
int background_index(int x, int y) {
  const int along = x + 2 * y;
  const int longest = (kSide - 1) + 2 * (kSide - 1);
  return kBackground + along * (kBackgroundCount - 1) / longest;
}

void make_palette(IndexedPicture& picture) {
  fill_ramp(picture, kBackground, kBackgroundCount,
            {{2, 2, 12}, {8, 14, 52}, {6, 54, 54}, {40, 62, 14}, {62, 20, 8}, {34, 2, 48}});
  fill_ramp(picture, kGlyph, kGlyphCount, {{63, 62, 46}, {63, 50, 20}, {60, 32, 6}});
  for (int i = 0; i < kShadowCount; ++i) {
    const Rgb& lit = picture.palette[static_cast<std::size_t>(
        kBackground + i * (kBackgroundCount - 1) / (kShadowCount - 1))];
    Rgb& dark = picture.palette[static_cast<std::size_t>(kShadow + i)];
    const auto darker = [](std::uint8_t v) { return static_cast<std::uint8_t>(v * 2 / 5); };
    dark = {darker(lit.r), darker(lit.g), darker(lit.b)};
  }
  fill_ramp(picture, kMarker, kMarkerCount, {{63, 48, 44}, {60, 10, 8}, {28, 0, 4}});
  picture.palette[kReserved] = {0, 0, 42};
}

// The "F" over the gradient, its shadow, the disc.
int pixel_index(int x, int y) {
  const int index = background_index(x, y);
  if (in_glyph(x, y)) return kGlyph + (y - kGlyphTop) * (kGlyphCount - 1) / (kGlyphBottom - kGlyphTop);
  if (in_glyph(x - kShadowOffset, y - kShadowOffset)) {
    return kShadow + (index - kBackground) * kShadowCount / kBackgroundCount;
  }
  const double distance = std::hypot(x - kMarkerX, y - kMarkerY);
  if (distance < kMarkerRadius) return kMarker + static_cast<int>(distance * kMarkerCount / kMarkerRadius);
  return index;
}

}  // namespace

IndexedPicture make_spinner_picture() {
  return drawn_picture(kSide, kSide, pixel_index, make_palette);
}

}  // namespace pictures
