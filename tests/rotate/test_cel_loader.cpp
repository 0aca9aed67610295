#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rotate.h"
#include "rotate_fixtures.h"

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
    ASSERT_EQ(load(cel_bytes(3, 2, palette_, pixels_, filler, 7)), "");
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
  EXPECT_EQ(load({0, 0, 100, 0}), "file is 4 bytes, too short to hold the picture's size");
  EXPECT_EQ(BitMap, nullptr);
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
