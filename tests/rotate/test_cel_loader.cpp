#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rotate/rotate.h"
#include "tests/rotate/rotate_fixtures.h"

namespace {

class CelLoaderTest : public ::testing::Test {
 protected:
  void TearDown() override { Forget_Picture(); }
  static void Forget_Picture() {
    delete[] BitMap;
    BitMap = nullptr;
  }
  std::string load(const std::vector<std::uint8_t>& bytes) {
    write_file(file_, bytes);
    return Load_Picture(file_.c_str());
  }

  TempFolder folder_;
  std::string file_ = (folder_.path() / "Q'Varen.Cel").string();
  std::vector<std::uint8_t> palette_ = pattern_palette();
  std::vector<std::uint8_t> pixels_ = pattern_picture(3, 2);
};

// Whatever the type word and the header rest hold, the same picture comes
// out; bytes after the pixels are not read.
TEST_F(CelLoaderTest, LoadsSizePalettePixelsWithEntry255DarkBlue) {
  for (std::uint8_t filler : {0x00, 0xFF, 0x5A}) {
    SCOPED_TRACE(int{filler});
    ASSERT_EQ(load(cel_bytes(3, 2, palette_, pixels_, filler, 7, static_cast<std::uint16_t>(filler * 0x101))), "");
    EXPECT_EQ(BitMap_Width, 3);
    EXPECT_EQ(BitMap_Heigth, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(RGB, RGB + 765), std::vector<std::uint8_t>(palette_.begin(), palette_.begin() + 765));
    EXPECT_EQ(RGB[765], 0);
    EXPECT_EQ(RGB[766], 0);
    EXPECT_EQ(RGB[767], 42);
    ASSERT_NE(BitMap, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(BitMap, BitMap + 6), pixels_);
    Forget_Picture();
  }
}

TEST_F(CelLoaderTest, FileOfExactlyHeaderPlusPixelsIsEnoughAndOneByteLessIsNot) {
  std::vector<std::uint8_t> bytes = cel_bytes(3, 2, palette_, pixels_);
  ASSERT_EQ(bytes.size(), 806u);
  EXPECT_EQ(load(bytes), "");
  Forget_Picture();

  bytes.pop_back();
  EXPECT_EQ(load(bytes), "file is 805 bytes, a 3 x 2 picture needs 806");
  EXPECT_EQ(BitMap, nullptr);
}

// A header claiming 60000 x 60000 must be turned down by its length, before
// a 3.6 GB block is asked for.
TEST_F(CelLoaderTest, HugeClaimedSizeIsRejectedWithoutAllocating) {
  EXPECT_EQ(load(cel_bytes(60000, 60000, palette_, pixels_)),
            "file is 806 bytes, a 60000 x 60000 picture needs 3600000800");
  EXPECT_EQ(BitMap, nullptr);
}

TEST_F(CelLoaderTest, FileTooShortForTheSizeFields) {
  EXPECT_EQ(load({0x19, 0x91, 100, 0}), "file is 4 bytes, too short to hold the picture's size");
  EXPECT_EQ(BitMap, nullptr);
}

// A refused file that does not begin with the mark is named as not a CEL
// picture, rather than by the "size" its bytes would give; with the mark the
// detail stays. An unmarked file that holds a whole picture still loads.
TEST_F(CelLoaderTest, RefusedFileWithoutTheMarkIsNotACelPicture) {
  const std::string not_cel = "not a CEL picture (it does not begin with the mark 9119h)";
  const std::vector<std::uint8_t> png_start = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string problem;
  };
  const Case cases[] = {
      {"renamed PNG", png_start, not_cel},
      {"empty", {}, not_cel},
      {"one byte of the mark", {0x19}, not_cel},
      {"mark bytes swapped", {0x91, 0x19, 100, 0, 80, 0}, not_cel},
      {"marked, short", {0x19, 0x91, 100, 0, 80, 0}, "file is 6 bytes, a 100 x 80 picture needs 8800"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(load(c.bytes), c.problem);
    EXPECT_EQ(BitMap, nullptr);
  }
  EXPECT_EQ(load(cel_bytes(3, 2, palette_, pixels_, 0, 0, 0x0000)), "");
}

// A second load releases the first picture (the sanitizer build sees a
// leak otherwise); a failed one leaves no picture at all, never the new size
// with the old block, and the palette as it was.
TEST_F(CelLoaderTest, EachLoadReplacesThePictureAndAFailedOneLeavesNone) {
  ASSERT_EQ(load(cel_bytes(3, 2, palette_, pixels_)), "");
  const std::vector<std::uint8_t> second = pattern_picture(5, 4);
  std::vector<std::uint8_t> other_palette(768, 7);
  ASSERT_EQ(load(cel_bytes(5, 4, other_palette, second)), "");
  EXPECT_EQ(BitMap_Width, 5);
  EXPECT_EQ(BitMap_Heigth, 4);
  ASSERT_NE(BitMap, nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(BitMap, BitMap + second.size()), second);
  const std::vector<std::uint8_t> palette_before(RGB, RGB + 768);

  std::vector<std::uint8_t> short_file = cel_bytes(9, 9, palette_, pattern_picture(9, 9));
  short_file.pop_back();
  const std::vector<std::vector<std::uint8_t>> refused = {short_file, {0x19, 0x91, 1}};
  for (const auto& bytes : refused) {
    EXPECT_NE(load(bytes), "");
    EXPECT_EQ(BitMap, nullptr);
    EXPECT_EQ(BitMap_Width, 0);
    EXPECT_EQ(BitMap_Heigth, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(RGB, RGB + 768), palette_before);
    ASSERT_EQ(load(cel_bytes(5, 4, other_palette, second)), "");
  }
  EXPECT_NE(Load_Picture(folder_.path().c_str()), "");
  EXPECT_EQ(BitMap, nullptr);
  EXPECT_EQ(BitMap_Width, 0);
}

TEST_F(CelLoaderTest, MissingOrUnreadableFileGivesTheSystemsReason) {
  EXPECT_EQ(Load_Picture(file_.c_str()), std::strerror(ENOENT));
  EXPECT_EQ(Load_Picture(folder_.path().c_str()), std::strerror(EISDIR));
  EXPECT_EQ(BitMap, nullptr);
}

// 300 x 220 = 66000 pixels: more than a 16-bit count, loaded whole.
TEST_F(CelLoaderTest, PixelCountAbove65535IsLoadedWhole) {
  const std::vector<std::uint8_t> big = pattern_picture(300, 220);
  ASSERT_EQ(load(cel_bytes(300, 220, palette_, big)), "");
  ASSERT_NE(BitMap, nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(BitMap, BitMap + big.size()), big);
}

}  // namespace
