// A photo's RGBA laid over the background, as both the native readers and
// the page's converter hand it on.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "converter/source_picture.h"

namespace {

using pictures::from_rgba;

TEST(FromRgba, LaysEachPixelOverTheBackgroundByItsAlpha) {
  struct Case {
    std::vector<std::uint8_t> pixel;  // RGBA
    std::vector<std::uint8_t> shown;  // RGB over the background
  };
  const pictures::Rgb background = {0, 100, 255};
  const Case cases[] = {
      {{10, 20, 30, 255}, {10, 20, 30}},      // opaque: as it is
      {{10, 20, 30, 0}, {0, 100, 255}},       // clear: the background
      {{255, 0, 0, 128}, {128, 50, 127}},     // half: rounded to the nearest
      {{200, 200, 200, 1}, {1, 100, 255}},    // nearly clear
  };
  for (const Case& c : cases) {
    const pictures::SourcePicture source = from_rgba(1, 1, c.pixel, background);
    EXPECT_EQ(source.image.rgb, c.shown) << "alpha " << int{c.pixel[3]};
    EXPECT_FALSE(source.indexed);
  }
}

TEST(FromRgba, KeepsRowsInOrder) {
  const std::vector<std::uint8_t> rgba = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255,
                                          10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255};
  const pictures::SourcePicture source = from_rgba(3, 2, rgba, {});
  EXPECT_EQ(source.image.width, 3);
  EXPECT_EQ(source.image.height, 2);
  EXPECT_EQ(source.image.rgb, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
}

TEST(FromRgba, RefusesPixelsThatDoNotMatchTheSize) {
  const std::vector<std::uint8_t> rgba(4 * 6);
  EXPECT_THROW(from_rgba(3, 3, rgba, {}), std::invalid_argument);
  EXPECT_THROW(from_rgba(0, 6, rgba, {}), std::invalid_argument);
  EXPECT_THROW(from_rgba(2, 3, std::vector<std::uint8_t>(rgba.begin(), rgba.end() - 1), {}), std::invalid_argument);
  // A size whose byte count wraps around 32 bits matches no buffer.
  EXPECT_THROW(from_rgba(65536, 16384, rgba, {}), std::invalid_argument);
}

}  // namespace
