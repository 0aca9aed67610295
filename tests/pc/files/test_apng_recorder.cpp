// The page's APNG recorder, read back by FFmpeg's decoder: every present in
// at its moment (70.086 a second), through the first frame's colour table,
// repeats lengthening the frame before, changed areas drawn over the last,
// blown up; its recipe found where a replay looks; a frame in a new colour
// ends it with nothing left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "pc/files/apng_recorder.h"
#include "pc/files/recipe_files.h"
#include "pc/files/recipe_text.h"
#include "tests/support/av_read.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Pixels = std::array<std::uint8_t, pc::kFrameBytes>;
using Palette = std::array<pc::Rgb, 256>;

Palette palette(int seed) {
  Palette p;
  for (int i = 0; i < 256; ++i) {
    p[i] = pc::Rgb{static_cast<std::uint8_t>(i * 7 + seed), static_cast<std::uint8_t>(255 - i),
                   static_cast<std::uint8_t>(i ^ seed)};
  }
  return p;
}

struct Present {
  Pixels pixels;
  Palette colours;
};

// The presents 1..N: a pattern, a square moved about it, two repeats, and a
// frame whose table is the first's with two entries swapped (the same
// colours, other indices).
std::vector<Present> presents() {
  std::vector<Present> out;
  Present p{{}, palette(0)};
  for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = static_cast<std::uint8_t>((i % 320) ^ (i / 320));
  for (int step = 0; step < 6; ++step) {
    Present next = p;
    for (int y = 50; y < 70; ++y) std::fill_n(next.pixels.begin() + y * 320 + 10 + 30 * step, 20, std::uint8_t(step * 40));
    out.push_back(next);
    if (step == 2) out.push_back(next), out.push_back(next);
  }
  Present swapped = out.back();
  std::swap(swapped.colours[3], swapped.colours[200]);
  for (auto& index : swapped.pixels) index = index == 3 ? 200 : index == 200 ? 3 : index;
  for (int y = 100; y < 110; ++y) std::fill_n(swapped.pixels.begin() + y * 320 + 100, 10, std::uint8_t(200));
  out.push_back(swapped);
  return out;
}

std::vector<std::uint8_t> rgb(const Present& p, pc::Scale scale) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < 200 * scale.down; ++y) {
    for (int x = 0; x < 320 * scale.across; ++x) {
      const pc::Rgb& c = p.colours[p.pixels[(y / scale.down) * 320 + x / scale.across]];
      out.insert(out.end(), {c.r, c.g, c.b});
    }
  }
  return out;
}

TEST(ApngRecorder, HoldsEveryPresentAtItsMomentThroughTheFirstTableAtEachSize) {
  const auto shown = presents();
  for (const pc::Scale scale : {pc::Scale{}, pc::Scale{5, 6}}) {
    SCOPED_TRACE(scale.across);
    TempFolder dir;
    const std::string path = (dir.path() / "made.apng").string();
    pc::ApngRecorder recorder(path, {}, scale);
    auto recipe = std::make_shared<pc::Recipe>();
    recipe->program = "rotate";
    recorder.recipe_changed(recipe);
    long number = 40;
    for (const Present& p : shown) recorder.show(pc::Frame{p.pixels, p.colours, number++});
    recorder.finish();

    std::string error;
    const auto video = decode_video(path, error);
    ASSERT_TRUE(video) << error;
    EXPECT_EQ(video->codec, "apng");
    EXPECT_EQ(video->width, 320 * scale.across);
    // A present that looks as the one before only holds that one longer.
    std::vector<std::size_t> starts;
    for (std::size_t n = 0; n < shown.size(); ++n) {
      if (n == 0 || rgb(shown[n], scale) != rgb(shown[n - 1], scale)) starts.push_back(n);
    }
    ASSERT_EQ(starts.size(), shown.size() - 2);  // the two repeats
    ASSERT_EQ(video->frames.size(), starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
      EXPECT_EQ(std::lround(video->seconds[i] * 70.086), static_cast<long>(starts[i])) << i;
      EXPECT_TRUE(video->frames[i] == rgb(shown[starts[i]], scale)) << "frame " << i;
    }
    const auto text = pc::recipe_text_in(path);
    ASSERT_TRUE(text);
    const pc::Recipe read = pc::parse_recipe(*text);
    EXPECT_EQ(read.program, "rotate");
    EXPECT_EQ(read.start, 40);
  }
}

TEST(ApngRecorder, AFrameInANewColourEndsItWithNothingLeftAndATakenNameIsRefused) {
  TempFolder dir;
  const std::string path = (dir.path() / "made.apng").string();
  const auto shown = presents();
  {
    pc::ApngRecorder recorder(path);
    recorder.show(pc::Frame{shown[0].pixels, shown[0].colours, 1});
    const Palette other = palette(9);
    EXPECT_THROW(recorder.show(pc::Frame{shown[1].pixels, other, 2}), pc::Failure);
    recorder.finish();
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
  { std::ofstream(path) << "mine"; }
  EXPECT_THROW(pc::ApngRecorder{path}, pc::Failure);
}

}  // namespace
