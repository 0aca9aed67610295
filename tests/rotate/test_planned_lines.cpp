// The planned drawing against the plain one: Line_Copy_Planned against
// Line_Copy line by line, and Rotate's two forms frame by frame over the
// program's whole cycle. The frame sits between guard bands, so a store
// that either form makes outside it shows in the comparison too.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "rotate.h"
#include "rotate_fixtures.h"

namespace {

constexpr std::size_t kGuard = 4096;

class GuardedFrame {
 public:
  GuardedFrame() : memory_(kGuard + 64000 + kGuard, 0) {}
  ~GuardedFrame() { Scr = nullptr; }
  // Points Scr at this frame.
  void use() { Scr = memory_.data() + kGuard; }
  void clear() { std::fill(memory_.begin(), memory_.end(), 0); }
  const std::vector<std::uint8_t>& memory() const { return memory_; }

 private:
  std::vector<std::uint8_t> memory_;
};

// Numbers for the line cases: the same every run.
struct Lcg {
  std::uint32_t state = 12345;
  int below(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
  }
};

struct Line {
  int w, dx, dy;
};

// Starts inside, on and beyond every edge, across the left and right
// edges (where a line wraps to the next row), and far off.
const int kStartX[] = {-100000, -400, -7, 0, 1, 150, 318, 319, 330, 700};
const int kStartY[] = {-100000, -300, -2, 0, 100, 199, 205, 100000};

void expect_planned_equals_plain(const Line& line, const std::vector<std::uint8_t>& row, bool plan_it) {
  GuardedFrame plain, planned;
  for (int x1 : kStartX) {
    for (int y1 : kStartY) {
      SCOPED_TRACE(testing::Message() << "W " << line.w << " from (" << x1 << ", " << y1 << ") by (" << line.dx
                                      << ", " << line.dy << ")");
      plain.clear();
      planned.clear();
      plain.use();
      Line_Copy(row.data(), line.w, x1, y1, x1 + line.dx, y1 + line.dy);
      planned.use();
      if (plan_it) Plan_Lines(line.w, line.dx, line.dy);
      Line_Copy_Planned(row.data(), line.w, x1, y1, x1 + line.dx, y1 + line.dy);
      ASSERT_EQ(planned.memory(), plain.memory());
    }
  }
}

TEST(PlannedLineCopy, SameFrameAsLineCopyForLinesAnywhere) {
  const std::vector<std::uint8_t> row = pattern_picture(1100, 1);
  std::vector<Line> lines = {
      {4, 0, 0},     {1, 0, 0},      {1, 5, -3},    {4, 3, 1},     {4, -3, -1},    {4, 2, 2},
      {100, 0, 99},  {100, -99, 0},  {129, 181, 0}, {129, 0, -181}, {300, 423, 17}, {7, -250, 240},
      {1100, 600, 0}, {50, 1023, 0}, {50, 700, 324}, {50, -1, 1022},
      // Wider than the frame with the other coordinate going the other
      // way: two points of the line share one offset, the later one shows.
      {50, 400, -1}, {50, -400, 1},
  };
  Lcg random;
  for (int i = 0; i < 40; ++i) lines.push_back({1 + random.below(400), random.below(601) - 300, random.below(401) - 200});
  for (const Line& line : lines) expect_planned_equals_plain(line, row, true);
}

// A line of another width or difference than the plan, or with no plan
// kept (too long, or a row of no bytes), is still drawn exactly.
TEST(PlannedLineCopy, LinesOffThePlanAreDrawnPlainly) {
  const std::vector<std::uint8_t> row = pattern_picture(1100, 1);
  Plan_Lines(50, 10, 3);
  for (const Line& line : {Line{51, 10, 3}, Line{50, 10, 4}, Line{50, -10, -3}, Line{50, 3, 10}}) {
    expect_planned_equals_plain(line, row, false);
  }
  for (const Line& line : {Line{50, 1024, 0}, Line{50, 600, -600}, Line{0, 10, 3}, Line{-5, 10, 3}}) {
    expect_planned_equals_plain(line, row, true);
  }
}

// Every frame the program draws, at every angle and every size, for
// pictures of the sizes the tests use and the demo's, drawn both ways.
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
                         testing::Values(PictureSize{10, 5, 1}, PictureSize{100, 80, 1}, PictureSize{100, 100, 1},
                                         PictureSize{128, 128, 1}, PictureSize{129, 129, 1},
                                         PictureSize{300, 160, 20}, PictureSize{300, 200, 20}),
                         [](const testing::TestParamInfo<PictureSize>& picture) {
                           return std::to_string(picture.param.width) + "x" + std::to_string(picture.param.height);
                         });

}  // namespace
