// The recorder's PNG writer: every pixel and palette entry round trip, and
// failures are reported (the sanitizer watches libpng's longjmp path).
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "pc/files/png_file.h"
#include "tests/support/png_read.h"
#include "tests/support/temp_folder.h"

namespace {

// Writes 320 by 200 indexed pictures with pc::write_indexed_png and checks both outcomes. The
// first test reads the file back through read_indexed_png and compares pixels and palette; the
// palette's 256 entries differ from one another, so a swapped or shifted entry shows. The second
// test makes three writes fail and looks at the exception's text and at what is left on disk.
std::array<pc::Rgb, 256> distinct_palette() {
  std::array<pc::Rgb, 256> palette;
  for (int i = 0; i < 256; ++i) {
    palette[i] = pc::Rgb{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                          static_cast<std::uint8_t>(i * 7)};
  }
  return palette;
}

TEST(PngFile, EveryPixelAndPaletteEntryRoundTrips) {
  TempFolder dir;
  std::vector<std::uint8_t> frame(64000);
  for (int y = 0; y < 200; ++y) {
    // The value can pass 255, and the cast keeps its low eight bits: x = 300, y = 10 gives 300 ^
    // 30 = 306, stored as 50.
    for (int x = 0; x < 320; ++x) frame[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(x ^ (y * 3));
  }
  const auto palette = distinct_palette();
  const std::string path = (dir / "f.png").string();
  pc::write_indexed_png(path, frame.data(), 320, 200, palette);

  const auto image = read_indexed_png(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->colour_type, 3);
  EXPECT_EQ(image->bit_depth, 8);
  ASSERT_EQ(image->width, 320);
  ASSERT_EQ(image->height, 200);
  EXPECT_EQ(image->pixels, frame);
  ASSERT_EQ(image->palette.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    const auto& p = palette[i];
    EXPECT_EQ(image->palette[i], (pc::Rgb{p.r, p.g, p.b})) << i;
  }
}

TEST(PngFile, FailuresAreReportedWithThePath) {
  TempFolder dir;
  const std::vector<std::uint8_t> frame(64000, 0);
  struct Case {
    const char* what;
    std::string path;
    int width;
  };
  const Case cases[] = {
      {"folder missing", (dir / "none" / "f.png").string(), 320},
      {"a name taken, by a device", "/dev/full", 320},
      {"libpng refuses the header", (dir / "f.png").string(), 0},
  };
  for (const Case& c : cases) {
    std::string error;
    try {
      pc::write_indexed_png(c.path, frame.data(), c.width, 200, distinct_palette());
      ADD_FAILURE() << c.what << ": written";
    } catch (const pc::Failure& failure) {
      error = failure.what();
    }
    // Searching backwards from position 0 can match only there, so this asks that the message
    // begins with the path. The next check counts the ": " as 2 and wants a reason after it.
    EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << c.what << ": " << error;
    EXPECT_GT(error.size(), c.path.size() + 2) << c.what << ": " << error;
  }
  // A picture that could not be written in full is not there; a device at
  // the name is not written to.
  EXPECT_FALSE(std::filesystem::exists(dir / "f.png"));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

}  // namespace
