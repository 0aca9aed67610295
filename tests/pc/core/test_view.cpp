// The layout of the screen on a view, shared by the window and the page.
#include <gtest/gtest.h>

#include "pc/core/view.h"

namespace {

TEST(View, TheLetterboxIsTheLargestCentred4To3BoxRoundedToWholePixels) {
  struct Case {
    int width, height;
    pc::ViewBox box;
  };
  const Case cases[] = {
      {960, 720, {0, 0, 960, 720}},      // 4:3 fills the view
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {800, 1000, {0, 200, 800, 600}},    // tall: bars above and below
      {1001, 750, {0, 0, 1000, 750}},     // 1000.3 across rounds down, the odd pixel left over
      {1000, 751, {0, 0, 1000, 750}},
      {322, 241, {0, 0, 321, 241}},       // 321.3 across
      {323, 242, {0, 0, 323, 242}},       // 322.7 across rounds up
      {3, 2, {0, 0, 3, 2}},
      {1, 1, {0, 0, 1, 1}},               // never smaller than one pixel
  };
  for (const Case& c : cases) {
    const pc::ViewBox box = pc::letterbox(c.width, c.height);
    EXPECT_EQ(box.x, c.box.x) << c.width << " x " << c.height;
    EXPECT_EQ(box.y, c.box.y) << c.width << " x " << c.height;
    EXPECT_EQ(box.width, c.box.width) << c.width << " x " << c.height;
    EXPECT_EQ(box.height, c.box.height) << c.width << " x " << c.height;
  }
}

TEST(View, SquarePixelsMakeTheLargestCentred16To10Box) {
  struct Case {
    int width, height;
    pc::ViewBox box;
  };
  const Case cases[] = {
      {960, 600, {0, 0, 960, 600}},        // 16:10 fills the view
      {960, 720, {0, 60, 960, 600}},       // a 4:3 window: bars above and below
      {1920, 1080, {96, 0, 1728, 1080}},   // 16:9: bars left and right
      {1000, 626, {0, 0, 1000, 625}},      // 625 down, the odd pixel left over
      {321, 300, {0, 49, 321, 201}},       // 200.6 down rounds up
      {323, 300, {0, 49, 323, 202}},       // 201.9 down
      {1, 1, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    const pc::ViewBox box = pc::letterbox(c.width, c.height, pc::Aspect::square_pixels);
    EXPECT_EQ(box.x, c.box.x) << c.width << " x " << c.height;
    EXPECT_EQ(box.y, c.box.y) << c.width << " x " << c.height;
    EXPECT_EQ(box.width, c.box.width) << c.width << " x " << c.height;
    EXPECT_EQ(box.height, c.box.height) << c.width << " x " << c.height;
  }
}

// A window's size: whole units of the shape, so no side is rounded.
TEST(View, TheExactBoxIsTheLargestWholeNumberOfUnitsOfTheShape) {
  struct Case {
    int width, height;
    pc::Aspect aspect;
    int box_width, box_height;
  };
  const Case cases[] = {
      {960, 960, pc::Aspect::screen_4_3, 960, 720},
      {960, 960, pc::Aspect::square_pixels, 960, 600},
      {1008, 552, pc::Aspect::screen_4_3, 736, 552},     // the height decides
      {1008, 552, pc::Aspect::square_pixels, 880, 550},  // 552 is no whole number of 5s
      {643, 1000, pc::Aspect::screen_4_3, 640, 480},     // the width decides
      {7, 4, pc::Aspect::square_pixels, 8, 5},           // never less than one unit
  };
  for (const Case& c : cases) {
    const pc::ViewBox box = pc::exact_box(c.width, c.height, c.aspect);
    EXPECT_EQ(box.width, c.box_width) << c.width << " x " << c.height;
    EXPECT_EQ(box.height, c.box_height) << c.width << " x " << c.height;
  }
}

// Whole-number blow-ups only: 4:3 by the pair nearest 5:6 that fits,
// square pixels by the largest square one; the letterbox where even 1 x 1
// does not fit.
TEST(View, ThePixelBoxIsTheLargestWholeBlowUpOfItsShapeCentred) {
  struct Case {
    int width, height;
    pc::Aspect aspect;
    pc::ViewBox box;
  };
  constexpr auto k43 = pc::Aspect::screen_4_3, kSquare = pc::Aspect::square_pixels;
  const Case cases[] = {
      {1600, 1200, k43, {0, 0, 1600, 1200}},       // 5 x 6: the 4:3 screen exactly
      {1920, 1080, k43, {320, 40, 1280, 1000}},    // 4 x 5
      {960, 720, k43, {0, 60, 960, 600}},          // 3 x 3 nearer 4:3 than 2 x 3
      {3840, 2160, k43, {640, 80, 2560, 2000}},    // 8 x 10
      {700, 1300, k43, {30, 350, 640, 600}},       // narrow: the largest down whose across fits, 2 x 3
      {640, 400, k43, {0, 0, 640, 400}},           // 2 x 2
      {320, 200, k43, {0, 0, 320, 200}},
      {319, 240, k43, {0, 0, 319, 239}},           // too small: the letterbox
      {1920, 1080, kSquare, {160, 40, 1600, 1000}},  // 5 x 5
      {960, 720, kSquare, {0, 60, 960, 600}},
  };
  for (const Case& c : cases) {
    const pc::ViewBox box = pc::look_box(c.width, c.height, c.aspect, pc::Look::pixel);
    const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
    EXPECT_EQ(box.x, c.box.x) << what;
    EXPECT_EQ(box.y, c.box.y) << what;
    EXPECT_EQ(box.width, c.box.width) << what;
    EXPECT_EQ(box.height, c.box.height) << what;
    // The other looks keep the letterbox.
    const pc::ViewBox sharp = pc::letterbox(c.width, c.height, c.aspect);
    EXPECT_EQ(pc::look_box(c.width, c.height, c.aspect, pc::Look::crt).width, sharp.width) << what;
  }
}

TEST(View, ThePrescaleIsTheLeastWholeNumberThatCoversTheBox) {
  EXPECT_EQ(pc::prescale(1, 320), 1);
  EXPECT_EQ(pc::prescale(319, 320), 1);
  EXPECT_EQ(pc::prescale(320, 320), 1);
  EXPECT_EQ(pc::prescale(321, 320), 2);
  EXPECT_EQ(pc::prescale(1440, 320), 5);
  EXPECT_EQ(pc::prescale(1080, 200), 6);
}

}  // namespace
