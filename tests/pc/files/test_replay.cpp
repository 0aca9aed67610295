// The last seconds kept, and the replay key that writes them as a capture:
// which frames the file holds, in which format and size, what the notes
// say, and what keeping them may cost in memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/av_read.h"
#include "pc/files/file_captures.h"
#include "tests/support/gif_read.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using Pixels = std::array<std::uint8_t, pc::kFrameBytes>;
using Colours = std::array<pc::Rgb, 256>;

Colours ramp() {
  Colours c{};
  for (int i = 0; i < 256; ++i) c[i] = pc::Rgb{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 9};
  return c;
}

class Replay : public ::testing::Test {
 protected:
  std::unique_ptr<pc::FileCaptures> captures(pc::CaptureForm form) {
    auto c = std::make_unique<pc::FileCaptures>("prog", folder_, pc::FileCaptures::Recorder{}, form);
    c->notes_to([this](const std::string& line) { notes_.push_back(line); });
    return c;
  }
  // Shows frames first..last, frame n all of value n % 256.
  static void show(pc::FileCaptures& c, long first, long last) {
    Pixels pixels{};
    const Colours colours = ramp();
    for (long n = first; n <= last; ++n) {
      pixels.fill(static_cast<std::uint8_t>(n % 256));
      c.show(pc::Frame{pixels, colours, n});
    }
  }
  TempFolder dir_;
  std::string folder_ = dir_.path().string() + "/";
  std::vector<std::string> notes_;
};

TEST_F(Replay, TheKeyWritesTheLastSecondsAsACaptureAndKeepsAgainFromThere) {
  auto c = captures({pc::CaptureFormat::gif, {}, 1});  // 1 s: 70 frames
  show(*c, 1, 200);
  c->save_replay();
  c->save_replay();  // nothing kept since
  show(*c, 201, 210);
  c->finish();
  const auto gif = read_gif(folder_ + "prog-0001.gif");
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->images.size(), 35u);  // frames 131, 133, ..., 199 of the last 70
  for (std::size_t i = 0; i < gif->images.size(); ++i) EXPECT_EQ(gif->images[i].screen[0], 131 + 2 * i) << i;
  EXPECT_FALSE(fs::exists(folder_ + "prog-0002.gif"));
  EXPECT_EQ(c->kept().size(), 10u);
  const std::vector<std::string> said = {"saving the last seconds to prog-0001.gif in " + dir_.path().string(),
                                         "no replay: no frames kept yet", "saved prog-0001.gif in " + dir_.path().string()};
  EXPECT_EQ(notes_, said);
}

TEST_F(Replay, AReplayIsInTheCaptureFormatAndSizeEveryFrame) {
  auto c = captures({pc::CaptureFormat::apng, {5, 6}, 1});
  show(*c, 1, 100);
  c->save_replay();
  c->finish();
  std::string error;
  const auto video = decode_video(folder_ + "prog-0001.apng", error);
  ASSERT_TRUE(video) << error;
  EXPECT_EQ(video->width, 1600);
  EXPECT_EQ(video->height, 1200);
  ASSERT_EQ(video->frames.size(), 70u);
  const Colours colours = ramp();
  for (std::size_t i = 0; i < video->frames.size(); ++i) {
    const pc::Rgb want = colours[(31 + i) % 256];  // frames 31..100
    EXPECT_EQ(video->at(i, 1599, 1199), (std::array<int, 3>{want.r, want.g, want.b})) << i;
  }
}

TEST_F(Replay, ACaptureWhileTheyAreKeptHoldsEveryFrameShownAndTheReplayAfterItTheLastSeconds) {
  // The capture takes each frame as kept, compressed once for both.
  auto c = captures({pc::CaptureFormat::apng, {}, 1});
  show(*c, 1, 10);
  c->toggle();
  show(*c, 11, 150);  // past the second kept: frames leave the replay as the capture goes on
  c->toggle();
  c->save_replay();
  c->finish();
  const Colours colours = ramp();
  const auto value_at = [&](const DecodedVideo& video, std::size_t i) {
    const auto got = video.at(i, 0, 0);
    for (int n = 0; n < 256; ++n) {
      if (std::array<int, 3>{colours[n].r, colours[n].g, colours[n].b} == got) return n;
    }
    return -1;
  };
  // Which of the two takes which number is the order they were completed in.
  std::string error;
  auto capture = decode_video(folder_ + "prog-0001.apng", error);
  ASSERT_TRUE(capture) << error;
  auto replay = decode_video(folder_ + "prog-0002.apng", error);
  ASSERT_TRUE(replay) << error;
  if (capture->frames.size() < replay->frames.size()) std::swap(capture, replay);
  ASSERT_EQ(capture->frames.size(), 140u);
  for (std::size_t i = 0; i < capture->frames.size(); ++i) EXPECT_EQ(value_at(*capture, i), 11 + i) << i;
  ASSERT_EQ(replay->frames.size(), 70u);
  for (std::size_t i = 0; i < replay->frames.size(); ++i) EXPECT_EQ(value_at(*replay, i), 81 + i) << i;
}

TEST_F(Replay, NoneKeptWhenTurnedOffAndTheMemoryIsBoundedForFramesThatDoNotCompress) {
  auto off = captures({pc::CaptureFormat::gif, {}, 0});
  show(*off, 1, 5);
  EXPECT_TRUE(off->kept().empty());
  off->save_replay();
  EXPECT_EQ(notes_.back(), "no replay: VGA_REPLAY_SECONDS is 0");

  auto c = captures({pc::CaptureFormat::gif, {}, 600});
  std::mt19937 noise(27);
  Pixels pixels{};
  const Colours colours = ramp();
  constexpr long kFrames = 1100;  // 70 MB as they are: more than may be kept
  for (long n = 1; n <= kFrames; ++n) {
    for (auto& p : pixels) p = static_cast<std::uint8_t>(noise());
    c->show(pc::Frame{pixels, colours, n});
    ASSERT_LE(c->kept().bytes(), pc::kReplayBytes) << n;
  }
  EXPECT_LT(c->kept().size(), static_cast<std::size_t>(kFrames));
  EXPECT_GT(c->kept().size(), 900u);  // but not much less than fits
  off->finish();
  c->finish();
}

}  // namespace
