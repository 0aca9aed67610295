// The GIF recorder, read back with giflib: which presents go in, their
// indices and colour tables, delays, repeated frames and changed areas, and
// files that are whole or not there, never in place of another.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <vector>

#include "tests/support/gif_read.h"
#include "pc/files/gif_recorder.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using Pixels = std::array<std::uint8_t, pc::kFrameBytes>;

pc::Palette palette(int seed) {
  pc::Palette p;
  for (int i = 0; i < 256; ++i) {
    p[i] = pc::Rgb{static_cast<std::uint8_t>(i + seed), static_cast<std::uint8_t>(255 - i),
                    static_cast<std::uint8_t>(i * 3 + seed)};
  }
  return p;
}

std::vector<pc::Rgb> as_rgb(const pc::Palette& p) { return {p.begin(), p.end()}; }

Pixels pattern() {
  Pixels pixels;
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i % 320) ^ (i / 320));
  return pixels;
}

void paint(Pixels& pixels, int left, int top, int width, int height, std::uint8_t value) {
  for (int y = top; y < top + height; ++y) std::fill_n(pixels.begin() + y * 320 + left, width, value);
}

struct Present {
  Pixels pixels;
  pc::Palette colours;
};

// Presents 1..N to a recorder and finishes it.
void record(const std::string& path, const std::vector<Present>& presents) {
  pc::GifRecorder recorder(path);
  long number = 0;
  for (const Present& p : presents) recorder.show(pc::Frame{p.pixels, p.colours, ++number});
  recorder.finish();
}

TEST(GifRecorder, KeepsEveryOtherPresentWithItsIndicesColoursDelaysAndChangedAreaOnly) {
  TempFolder dir;
  const pc::Palette a = palette(0), b = palette(40);
  Pixels base = pattern();
  Pixels stray = base;
  paint(stray, 0, 0, 320, 200, 77);  // even presents: never recorded
  Pixels small = base;
  paint(small, 10, 20, 5, 3, 200);
  Pixels later = small;
  paint(later, 300, 150, 20, 50, 9);
  Pixels last = later;
  paint(last, 100, 100, 1, 1, 1);

  // The recorded presents, 1, 3, 5, ...: base; a small change; the same
  // again (a repeat); the same in other colours; back to the first colours
  // with a change; then three more changes, to reach the 2 of the cycle.
  const std::vector<Present> recorded = {{base, a},  {small, a}, {small, a}, {small, b},
                                         {later, a}, {last, a},  {base, a},  {small, a}};
  std::vector<Present> presents;
  for (const Present& p : recorded) {
    presents.push_back(p);
    presents.push_back({stray, b});
  }
  presents.pop_back();  // ends on a recorded present
  const std::string path = (dir / "run.gif").string();
  record(path, presents);

  const auto gif = read_gif(path);
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->version, "GIF89a");
  EXPECT_TRUE(gif->loops_forever);
  EXPECT_EQ(gif->width, 320);
  EXPECT_EQ(gif->height, 200);
  EXPECT_NEAR((gif->aspect_byte + 15) / 64.0, 5.0 / 6.0, 0.01);  // pixels 5 wide to 6 tall
  EXPECT_EQ(gif->global_colours, as_rgb(a));

  struct Expected {
    const Present* shows;
    int delay;
    bool local;
    int left, top, width, height;
  };
  const Expected expected[] = {
      {&recorded[0], 3, false, 0, 0, 320, 200},      // the first: all of it
      {&recorded[1], 6, false, 10, 20, 5, 3},        // the change only, held for the repeat too
      {&recorded[3], 3, true, 0, 0, 320, 200},       // new colours: every pixel looks different
      {&recorded[4], 3, false, 0, 0, 320, 200},      // the first colours again
      {&recorded[5], 3, false, 100, 100, 1, 1},
      {&recorded[6], 2, false, 10, 20, 310, 180},    // undoes three changes; the 7th: 2 hundredths
      {&recorded[7], 3, false, 10, 20, 5, 3},
  };
  ASSERT_EQ(gif->images.size(), std::size(expected));
  int total_delay = 0;
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const GifImage& image = gif->images[i];
    const Expected& e = expected[i];
    EXPECT_TRUE(std::equal(image.screen.begin(), image.screen.end(), e.shows->pixels.begin())) << "image " << i;
    EXPECT_EQ(image.colours, as_rgb(e.shows->colours)) << "image " << i;
    EXPECT_EQ(image.local_colours, e.local) << "image " << i;
    EXPECT_EQ(image.delay, e.delay) << "image " << i;
    EXPECT_EQ(image.disposal, 1) << "image " << i;  // left in place for the next
    EXPECT_EQ((std::array{image.left, image.top, image.width, image.height}),
              (std::array{e.left, e.top, e.width, e.height}))
        << "image " << i;
    total_delay += image.delay;
  }
  // 8 recorded frames last 3 * 6 + 2 + 3 hundredths.
  EXPECT_EQ(total_delay, 23);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(GifRecorder, ALongStillFrameCostsOneImage) {
  TempFolder dir;
  const std::string path = (dir / "still.gif").string();
  const Present still{pattern(), palette(5)};
  record(path, std::vector<Present>(701, still));  // 351 recorded frames
  const auto gif = read_gif(path);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->images.size(), 1u);
  EXPECT_EQ(gif->images[0].delay, 50 * 20 + 3);  // 50 cycles of 0.2 s, and one frame more
}

TEST(GifRecorder, NothingIsThereUntilItIsCompleteNorWhenItCannotBeWritten) {
  TempFolder dir;
  const Present frame{pattern(), palette(0)};
  {
    pc::GifRecorder abandoned((dir / "a.gif").string());
    abandoned.show(pc::Frame{frame.pixels, frame.colours, 1});
    // In the making it has no name at all: nothing to find, nothing to be
    // left by a process killed now.
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }  // gone without finish()
  EXPECT_TRUE(fs::is_empty(dir.path()));

  EXPECT_THROW(pc::GifRecorder((dir / "missing" / "b.gif").string()), pc::Failure);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// What a recorder ended without finish() leaves, as when its run ends by a
// failure: no trace of a recording in the making, and a finished one
// untouched.
TEST(GifRecorder, EndingUnfinishedRemovesOnlyWhatIsUnfinished) {
  const Present frame{pattern(), palette(0)};
  struct Case {
    const char* what;
    int presents;
    bool finished;
  };
  const Case cases[] = {
      {"before its first frame", 0, false},
      {"with a frame begun", 1, false},
      {"once finished", 1, true},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    const std::string path = (dir / "a.gif").string();
    {
      pc::GifRecorder recorder(path);
      for (int n = 1; n <= c.presents; ++n) recorder.show(pc::Frame{frame.pixels, frame.colours, n});
      if (c.finished) recorder.finish();
    }
    if (c.finished) {
      EXPECT_TRUE(read_gif(path)) << c.what;
      EXPECT_EQ(count_files(dir.path()), 1) << c.what;
    } else {
      EXPECT_TRUE(fs::is_empty(dir.path())) << c.what;
    }
  }
}

// A name taken before the start is refused then; one taken during the run
// (a link planted at it, say) is left as it is at the end, and so is the
// file the link leads to.
TEST(GifRecorder, NeverReplacesAFileNorWritesThroughALink) {
  const Present frame{pattern(), palette(0)};
  for (const bool before_the_start : {true, false}) {
    TempFolder dir, elsewhere;
    const fs::path path = dir / "a.gif";
    { std::ofstream(elsewhere / "victim") << "theirs"; }
    if (before_the_start) {
      fs::create_symlink(elsewhere / "victim", path);
      EXPECT_THROW(pc::GifRecorder(path.string()), pc::Failure);
    } else {
      pc::GifRecorder recorder(path.string());
      recorder.show(pc::Frame{frame.pixels, frame.colours, 1});
      fs::create_symlink(elsewhere / "victim", path);
      EXPECT_THROW(recorder.finish(), pc::Failure);
    }
    EXPECT_TRUE(fs::is_symlink(path)) << before_the_start;
    EXPECT_EQ(count_files(dir.path()), 1) << before_the_start;
    std::ifstream victim(elsewhere / "victim");
    std::string text;
    victim >> text;
    EXPECT_EQ(text, "theirs") << before_the_start;
  }
}

}  // namespace
