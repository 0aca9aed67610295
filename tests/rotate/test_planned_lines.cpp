// The planned drawing against the plain one: Rotate's two forms frame by
// frame over the program's whole cycle. The frame sits between guard bands,
// so a store that either form makes outside it shows in the comparison too.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "rotate/planned_scan.h"
#include "rotate/rotate.h"
#include "tests/rotate/rotate_fixtures.h"

namespace {

constexpr std::size_t kGuard = 4096;

class GuardedFrame {
 public:
  GuardedFrame() : memory_(kGuard + 64000 + kGuard, 0) {}
  ~GuardedFrame() { Scr = nullptr; }
  // Points Scr at this frame.
  void use() { Scr = memory_.data() + kGuard; }
  const std::vector<std::uint8_t>& memory() const { return memory_; }

 private:
  std::vector<std::uint8_t> memory_;
};

// Every frame the program draws, at every angle and every size, drawn both
// ways: for pictures of the sizes the tests use and the demo's, square ones
// from 64 to 2048 pixels (the larger ones overhang the frame, and each line
// is cut to it; from 1024 up the plan outgrows its first tables, and a
// picture's lines land in the frame's bytes well past its left and right
// edges), and odd sizes.
struct PictureSize {
  int width, height;
  int size_step;  // every size, or every n-th for the large pictures
};

void PrintTo(const PictureSize& picture, std::ostream* out) { *out << picture.width << " x " << picture.height; }

class PlannedRotate : public testing::TestWithParam<PictureSize> {
 protected:
  // The picture is the test's own: a later load must not free it, even
  // after a failed assertion ended the test early.
  void TearDown() override {
    BitMap = nullptr;
    Plain_Line_Copy = false;
  }
};

TEST_P(PlannedRotate, SameFramesAsThePlainFormOverTheWholeCycle) {
  const PictureSize picture_size = GetParam();
  std::vector<std::uint8_t> picture = pattern_picture(picture_size.width, picture_size.height);
  BitMap = picture.data();
  BitMap_Width = static_cast<WORD>(picture_size.width);
  BitMap_Heigth = static_cast<WORD>(picture_size.height);
  Make_Sine_Cosine_Table();
  GuardedFrame plain, planned;
  std::vector<int> sizes;
  for (int size = 19; size <= 141; size += picture_size.size_step) sizes.push_back(size);
  if (sizes.back() != 141) sizes.push_back(141);
  for (int size : sizes) {
    for (int angle = 0; angle < 360; angle += 4) {
      SCOPED_TRACE(testing::Message() << "angle " << angle << ", size " << size);
      Angle = static_cast<std::int16_t>(angle);
      Size = static_cast<std::int16_t>(size);
      Plain_Line_Copy = true;
      plain.use();
      Draw_Frame();
      Plain_Line_Copy = false;
      planned.use();
      Draw_Frame();
      ASSERT_EQ(planned.memory(), plain.memory());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PictureSizes, PlannedRotate,
                         testing::Values(PictureSize{10, 5, 1}, PictureSize{64, 64, 1}, PictureSize{100, 80, 1},
                                         PictureSize{100, 100, 1}, PictureSize{128, 128, 1}, PictureSize{129, 129, 1},
                                         PictureSize{256, 256, 5}, PictureSize{300, 160, 20},
                                         PictureSize{300, 200, 20}, PictureSize{512, 512, 11},
                                         PictureSize{1024, 1024, 17}, PictureSize{2048, 2048, 31},
                                         // Odd sizes, among them ones whose lines outgrow the first tables
                                         // from one zoom on.
                                         PictureSize{257, 131, 7}, PictureSize{131, 257, 7},
                                         PictureSize{511, 383, 13}, PictureSize{801, 41, 17},
                                         PictureSize{1023, 777, 23}, PictureSize{1537, 95, 29}),
                         [](const testing::TestParamInfo<PictureSize>& picture) {
                           return std::to_string(picture.param.width) + "x" + std::to_string(picture.param.height);
                         });

}  // namespace
