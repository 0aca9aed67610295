// The recorders of every format at every blow-up, read back (giflib for
// GIFs, FFmpeg's decoders for the rest) and compared with the frame memory
// they were shown: each pixel of the file a block of one frame pixel's
// colour, every frame there, at the PC's rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <vector>

#include "tests/support/av_read.h"
#include "pc/files/av_recorder.h"
#include "pc/files/background_output.h"
#include "pc/files/file_captures.h"
#include "pc/files/gif_writer.h"
#include "pc/files/recorders.h"
#include "tests/support/blown_up.h"
#include "tests/support/gif_read.h"
#include "tests/support/png_read.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using pc::CaptureFormat;
using pc::Scale;
using Pixels = std::array<std::uint8_t, pc::kFrameBytes>;

// Colours far apart in every channel, so a colour bled into its neighbour
// (a chroma sample shared by two pixels) shows.
pc::Palette vivid() {
  pc::Palette p{};
  for (int i = 0; i < 256; ++i) {
    p[i] = pc::Rgb{static_cast<std::uint8_t>((i & 1) ? 230 : 20), static_cast<std::uint8_t>((i & 2) ? 220 : 30),
                    static_cast<std::uint8_t>((i & 4) ? 240 : 10)};
  }
  return p;
}

// Frame `n`: one-pixel columns and rows of different colours, moved each
// frame, over a large still area: the edges a smear would blur.
Pixels frame(int n) {
  Pixels pixels{};
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    for (int x = 0; x < pc::kScreenWidth; ++x) {
      const bool busy = x < 160;
      pixels[y * pc::kScreenWidth + x] = static_cast<std::uint8_t>(busy ? ((x + n) ^ (y * 3)) % 8 : (y / 50) % 8);
    }
  }
  return pixels;
}

struct Recorded {
  std::vector<Pixels> frames;
  pc::Palette colours = vivid();
};

Recorded record(CaptureFormat format, const fs::path& path, Scale scale, int count) {
  Recorded r;
  auto recorder = pc::make_recorder(format, path.string(), scale);
  for (int n = 0; n < count; ++n) {
    r.frames.push_back(frame(n));
    recorder->show(pc::Frame{r.frames.back(), r.colours, n + 1});
  }
  recorder->finish();
  return r;
}

// How far the channels of the pixels are from the frame pixel each blows
// up: the largest difference, the mean, and the share off by more than 32;
// and the largest difference within one pixel's block, the smear of a
// colour sample shared with a neighbour.
struct Error {
  int largest = 0;
  double mean = 0;
  double far = 0;
  int within = 0;
};

Error compare(const DecodedVideo& video, std::size_t n, const Pixels& pixels, const pc::Palette& colours, Scale scale) {
  Error e;
  double sum = 0;
  long far = 0;
  for (int y = 0; y < video.height; ++y) {
    for (int x = 0; x < video.width; ++x) {
      const pc::Rgb want = colours[pixels[(y / scale.down) * pc::kScreenWidth + x / scale.across]];
      const auto got = video.at(n, x, y);
      const auto corner = video.at(n, x / scale.across * scale.across, y / scale.down * scale.down);
      for (int c = 0; c < 3; ++c) e.within = std::max(e.within, std::abs(got[c] - corner[c]));
      for (const int d : {got[0] - want.r, got[1] - want.g, got[2] - want.b}) {
        e.largest = std::max(e.largest, std::abs(d));
        sum += std::abs(d);
        far += std::abs(d) > 32;
      }
    }
  }
  e.mean = sum / (3.0 * video.width * video.height);
  e.far = static_cast<double>(far) / (3.0 * video.width * video.height);
  return e;
}

TEST(Recorders, EveryFormatAndSizeShowsEachFrameAsBlocksOfItsPixelsColours) {
  struct Case {
    CaptureFormat format;
    Scale scale;
    // The error allowed: none for the lossless; for video, what coding
    // loses on noise of one-pixel lines, on a few pixels: a colour sample
    // shared by two pixels would be far off on every edge, and a block
    // would be two colours.
    int largest;
    double mean;
    double far;
    int within;
  };
  const Case cases[] = {
      {CaptureFormat::apng, {1, 1}, 0, 0, 0, 0},      {CaptureFormat::apng, {5, 6}, 0, 0, 0, 0},
      {CaptureFormat::apng, {5, 5}, 0, 0, 0, 0},      {CaptureFormat::mp4, {5, 6}, 255, 2.0, 0.01, 48},
      {CaptureFormat::mp4, {5, 5}, 255, 2.0, 0.01, 48}, {CaptureFormat::webm, {5, 6}, 255, 2.0, 0.01, 48},
      {CaptureFormat::webm, {5, 5}, 255, 2.0, 0.01, 48},
  };
  constexpr int kFrames = 24;
  for (const Case& c : cases) {
    TempFolder folder;
    const fs::path path = folder / (std::string("run") + pc::extension_of(c.format));
    const Recorded shown = record(c.format, path, c.scale, kFrames);
    std::string error;
    const auto video = decode_video(path.string(), error);
    ASSERT_TRUE(video) << error;
    SCOPED_TRACE(path.filename().string() + " " + std::to_string(c.scale.across) + "x" + std::to_string(c.scale.down));
    const bool is_video = c.format != CaptureFormat::apng;
    const Scale coded = is_video ? pc::video_shape(c.scale).coded : c.scale;
    EXPECT_EQ(video->width, 320 * coded.across);
    EXPECT_EQ(video->height, 200 * coded.down);
    ASSERT_EQ(video->frames.size(), static_cast<std::size_t>(kFrames));
    if (is_video) {
      // What phones decode: 4:2:0, and each chroma sample (2 x 2) within
      // one pixel's block; at least 1280 wide.
      EXPECT_EQ(video->pixel_format, "yuv420p");
      EXPECT_EQ(coded.across % 2 + coded.down % 2, 0);
      EXPECT_GE(video->width, 1280);
      EXPECT_EQ(video->profile, c.format == CaptureFormat::mp4 ? "High" : "Profile 0");
      if (c.format == CaptureFormat::mp4) {
        EXPECT_LE(video->level, 42);
        EXPECT_EQ(video->coded_aspect_num * video->aspect_den, video->aspect_num * video->coded_aspect_den);
      }
      // Shown in the shape of the frames blown up as asked: 4:3, or 16:10.
      EXPECT_EQ(static_cast<long>(video->width) * video->aspect_num * 200 * c.scale.down,
                static_cast<long>(video->height) * video->aspect_den * 320 * c.scale.across);
    }
    for (std::size_t n = 0; n < video->frames.size(); ++n) {
      const Error e = compare(*video, n, shown.frames[n], shown.colours, coded);
      EXPECT_LE(e.largest, c.largest) << "frame " << n;
      EXPECT_LE(e.mean, c.mean) << "frame " << n;
      EXPECT_LE(e.far, c.far) << "frame " << n;
      EXPECT_LE(e.within, c.within) << "frame " << n;
      // The WebM muxer counts in milliseconds; the others keep 1 / 70.086 s.
      const double tolerance = c.format == CaptureFormat::webm ? 0.0011 : 1e-5;
      if (is_video) {
        EXPECT_NEAR(video->seconds[n], n * 500.0 / 35043.0, tolerance);
      }
    }
  }
}

// The chunks of a PNG file: type and body.
std::vector<std::pair<std::string, std::string>> chunks(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::pair<std::string, std::string>> out;
  auto word = [&](std::size_t at) {
    return (std::uint32_t{static_cast<std::uint8_t>(bytes[at])} << 24) |
           (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 1])} << 16) |
           (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 2])} << 8) | static_cast<std::uint8_t>(bytes[at + 3]);
  };
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = word(at);
    if (at + 12 + length > bytes.size()) break;
    out.emplace_back(bytes.substr(at + 4, 4), bytes.substr(at + 8, length));
    at += 12 + length;
  }
  return out;
}

// The top-level boxes of an MP4 file, in order.
std::vector<std::string> boxes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> out;
  for (std::size_t at = 0; at + 8 <= bytes.size();) {
    std::uint64_t size = 0;
    for (int i = 0; i < 4; ++i) size = size << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    out.push_back(bytes.substr(at + 4, 4));
    if (size < 8) break;  // 0 (to the end) or 1 (64-bit) never come from a file this small
    at += size;
  }
  return out;
}

TEST(Recorders, AnMp4HasItsIndexBeforeItsFramesSoItPlaysWhileItDownloads) {
  TempFolder folder;
  const fs::path path = folder / "run.mp4";
  record(CaptureFormat::mp4, path, {5, 6}, 150);  // past its first key frame's group
  const auto found = boxes(path);
  const auto moov = std::find(found.begin(), found.end(), "moov");
  const auto mdat = std::find(found.begin(), found.end(), "mdat");
  ASSERT_NE(moov, found.end());
  ASSERT_NE(mdat, found.end());
  EXPECT_LT(moov, mdat);
  std::string error;
  const auto video = decode_video(path.string(), error);
  ASSERT_TRUE(video) << error;
  EXPECT_EQ(video->frames.size(), 150u);  // every frame still where the index says
}

TEST(Recorders, AnApngIsIndexedLoopsForeverAndHoldsEachFrameForExactlyOneSeventiethOf1_0012Seconds) {
  TempFolder folder;
  const fs::path path = folder / "run.apng";
  record(CaptureFormat::apng, path, {5, 6}, 10);
  int frames = 0;
  for (const auto& [type, chunk] : chunks(path)) {
    const auto& body = chunk;  // a structured binding is not captured by lambdas before clang 16
    auto u8 = [&](std::size_t at) { return static_cast<std::uint8_t>(body[at]); };
    auto u16 = [&](std::size_t at) { return u8(at) << 8 | u8(at + 1); };
    if (type == "IHDR") {
      EXPECT_EQ(u8(9), 3) << "colour type: indexed";
    }
    if (type == "acTL") {
      EXPECT_EQ(u8(3), 10) << "frames";
      EXPECT_EQ(u16(6), 0) << "plays: 0 is forever";
    }
    if (type == "fcTL") {
      ++frames;
      EXPECT_EQ(u16(20), 500);  // delay numerator
      EXPECT_EQ(u16(22), 35043);  // and denominator: 500 / 35043 s = 1 / 70.086
    }
  }
  EXPECT_EQ(frames, 10);
}

TEST(Recorders, AnApngKeepsTheFirstFramesColourTableThroughAReorderedOneAndRefusesANewColour) {
  TempFolder folder;
  const fs::path path = folder / "run.apng";
  auto recorder = pc::make_recorder(CaptureFormat::apng, path.string(), {});
  const pc::Palette first = vivid();
  pc::Palette reordered = first;
  std::reverse(reordered.begin(), reordered.end());
  Pixels a = frame(0), b = frame(1);
  for (auto& index : b) index = static_cast<std::uint8_t>(255 - index);  // the same colours through the reversed table
  recorder->show(pc::Frame{a, first, 1});
  recorder->show(pc::Frame{b, reordered, 2});
  recorder->finish();
  std::string error;
  const auto video = decode_video(path.string(), error);
  ASSERT_TRUE(video) << error;
  ASSERT_EQ(video->frames.size(), 2u);
  EXPECT_EQ(compare(*video, 1, frame(1), first, {}).largest, 0);

  pc::Palette other = first;
  other[3] = pc::Rgb{1, 2, 3};
  const fs::path refused = folder / "new.apng";
  auto second = pc::make_recorder(CaptureFormat::apng, refused.string(), {});
  second->show(pc::Frame{a, first, 1});
  try {
    second->show(pc::Frame{a, other, 2});
    second->finish();
    FAIL() << "a colour the table has not was taken";
  } catch (const pc::Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("one colour table"), std::string::npos) << failure.what();
  }
  second.reset();
  EXPECT_FALSE(fs::exists(refused));  // nothing half-made is left
}

TEST(Recorders, ABlownUpGifIsEachFramesIndicesRepeatedWithSquarePixels) {
  for (const Scale scale : {Scale{5, 6}, Scale{5, 5}}) {
    TempFolder folder;
    const fs::path path = folder / "run.gif";
    const Recorded shown = record(CaptureFormat::gif, path, scale, 5);
    const auto gif = read_gif(path.string());
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->width, 320 * scale.across);
    EXPECT_EQ(gif->height, 200 * scale.down);
    EXPECT_EQ(gif->aspect_byte, 0);
    ASSERT_EQ(gif->images.size(), 3u);  // frames 1, 3 and 5
    for (std::size_t i = 0; i < gif->images.size(); ++i) {
      const Pixels& want = shown.frames[2 * i];
      const auto& screen = gif->images[i].screen;
      bool same = true;
      for (int y = 0; y < gif->height && same; ++y) {
        for (int x = 0; x < gif->width && same; ++x) {
          same = screen[static_cast<std::size_t>(y) * gif->width + x] ==
                 want[(y / scale.down) * pc::kScreenWidth + x / scale.across];
        }
      }
      EXPECT_TRUE(same) << "image " << i;
    }
  }
}

TEST(Recorders, AFileOfTheNameAlreadyThereIsRefusedAtTheStartAndLeftAsItWas) {
  for (const CaptureFormat format : {CaptureFormat::apng, CaptureFormat::mp4, CaptureFormat::webm}) {
    TempFolder folder;
    const fs::path path = folder / (std::string("taken") + pc::extension_of(format));
    std::ofstream(path) << "mine";
    EXPECT_THROW(pc::make_recorder(format, path.string(), {5, 6}), pc::Failure);
    EXPECT_EQ(fs::file_size(path), 4u);
  }
}

TEST(Recorders, AVideoDroppedUnfinishedLeavesNothing) {
  TempFolder folder;
  const fs::path path = folder / "run.mp4";
  {
    auto recorder = pc::make_recorder(CaptureFormat::mp4, path.string(), {5, 6});
    const Pixels pixels = frame(0);
    const pc::Palette colours = vivid();
    for (int n = 1; n <= 5; ++n) recorder->show(pc::Frame{pixels, colours, n});
  }
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(Recorders, AScreenshotAtEachSizeIsTheFrameBlownUpInItsOwnColours) {
  struct Case {
    Scale scale;
    unsigned aspect_x, aspect_y;  // pHYs: 5:6 pixels only at the frame's own size
  };
  for (const Case& c : {Case{{1, 1}, 6, 5}, Case{{5, 6}, 0, 0}, Case{{5, 5}, 0, 0}}) {
    TempFolder folder;
    pc::FileCaptures captures("prog", folder.path().string() + "/", {}, pc::CaptureForm{CaptureFormat::gif, c.scale});
    const Pixels pixels = frame(7);
    const pc::Palette colours = vivid();
    captures.shoot(pc::Frame{pixels, colours, 1});
    const auto png = read_indexed_png((folder / "prog-0001.png").string());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 320 * c.scale.across);
    EXPECT_EQ(png->height, 200 * c.scale.down);
    EXPECT_TRUE(is_blown_up(png->pixels, png->width, png->height, std::vector<std::uint8_t>(pixels.begin(), pixels.end()),
                            320, 200));
    ASSERT_EQ(png->palette.size(), 256u);
    EXPECT_EQ(png->palette[5], (pc::Rgb{colours[5].r, colours[5].g, colours[5].b}));
    EXPECT_EQ(png->pixels_per_unit_x, c.aspect_x);
    EXPECT_EQ(png->pixels_per_unit_y, c.aspect_y);
  }
}

// An output behind the queue: every frame it is shown, in order, and a
// failure at the `fails_at`-th.
class Behind : public pc::Output {
 public:
  Behind(std::vector<long>& seen, long fails_at) : seen_(seen), fails_at_(fails_at) {}
  void show(const pc::Frame& frame) override {
    if (frame.number == fails_at_) throw pc::Failure("behind: frame " + std::to_string(frame.number));
    seen_.push_back(frame.number);
  }
  void finish() override { seen_.push_back(-1); }

 private:
  std::vector<long>& seen_;
  long fails_at_;
};

TEST(BackgroundOutput, HandsOnEveryFrameInOrderThroughASmallQueueAndSaysTheFailureBehindIt) {
  std::vector<long> seen;
  {
    pc::BackgroundOutput queued(std::make_unique<Behind>(seen, 0), 1);  // room for one frame at a time
    const Pixels pixels = frame(3);
    const pc::Palette colours = vivid();
    for (long n = 1; n <= 50; ++n) queued.show(pc::Frame{pixels, colours, n});
    queued.finish();
  }
  std::vector<long> all(50);
  std::iota(all.begin(), all.end(), 1L);
  all.push_back(-1);  // finished after them
  EXPECT_EQ(seen, all);

  std::vector<long> failing;
  pc::BackgroundOutput queued(std::make_unique<Behind>(failing, 5));
  const Pixels pixels = frame(0);
  const pc::Palette colours = vivid();
  try {
    for (long n = 1; n <= 100000; ++n) queued.show(pc::Frame{pixels, colours, n});
    queued.finish();
    FAIL() << "the failure behind the queue was not said";
  } catch (const pc::Failure& failure) {
    EXPECT_STREQ(failure.what(), "behind: frame 5");
  }
  EXPECT_EQ(failing, (std::vector<long>{1, 2, 3, 4}));
}

}  // namespace
