// The built program, run headless the way a user would, in a folder holding
// a hand-made 100 x 80 picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/png_read.h"
#include "tests/rotate/rotate_fixtures.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

class RotateProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(record_); }

  void write_picture() {
    write_file(folder_.path() / "Q'Varen.Cel",
               cel_bytes(100, 80, pattern_palette(), pattern_picture(100, 80), 0x77, 16));
  }
  ProgramRun run(std::map<std::string, std::string> settings) {
    settings["VGA_HEADLESS"] = std::string("1");  // a moved string: g++ 12 misreads the copy of a literal
    settings["VGA_RECORD"] = record_.string() + "/";
    return run_program(ROTATE_EXE, folder_.path().string(), settings, 30);
  }
  int recorded_frames() const { return count_files(record_); }
  std::string frame_file(int n) const { return (record_ / frame_file_name(n)).string(); }

  TempFolder folder_;
  fs::path record_ = folder_.path() / "rec";
};

pc::Rgb expanded(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const auto widen = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * 255.0 / 63.0)); };
  return {widen(r), widen(g), widen(b)};
}

// Frame 1 is Angle 4 (c = 127, s = 8), Size 21: a 21 x 16 rectangle, HalfW
// 10, HalfH 8. Corners (150, 107), (169, 108), (151, 92); DeltaX = 1, DeltaY =
// -15, so every line has sx = 0 and sy = -15 * TY / 16: 0, 0, -1, ..., -14.
// Line TY carries picture row 5 * TY from (169, 108 + sy) to (150, 107 + sy):
// 20 steps, the points (150..160, 107 + sy) and (160..169, 108 + sy), the
// point k steps from (169, 108 + sy) showing byte 5 * k, and (150, 107 + sy)
// the last byte. Lines 0 and 1 coincide (line 1 stays); neighbouring lines
// share (160, 107 + sy), where the later line stays: 15 * 21 - 14 points.
TEST_F(RotateProgramTest, RecordsFramesUntilEscIsReleased) {
  write_picture();
  const ProgramRun result = run({{"VGA_KEYS", "2:press:esc,3:release:esc"}});
  EXPECT_EQ(result.exit_status, 0) << result.error_output;
  EXPECT_EQ(recorded_frames(), 3);
  EXPECT_FALSE(fs::exists(frame_file(4)));

  const auto frame = read_indexed_png(frame_file(1));
  ASSERT_TRUE(frame.has_value());
  ASSERT_EQ(frame->width, 320);
  ASSERT_EQ(frame->height, 200);

  ASSERT_EQ(frame->palette.size(), 256u);
  const std::vector<std::uint8_t> palette = pattern_palette();
  for (int i = 0; i < 255; ++i) {
    EXPECT_EQ(frame->palette[static_cast<std::size_t>(i)],
              expanded(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]))
        << "entry " << i;
  }
  EXPECT_EQ(frame->palette[255], (pc::Rgb{0, 0, 170}));

  struct Pixel {
    int x, y, row, column;
  };
  const Pixel shown[] = {
      {169, 108, 5, 0},    // line 1's start
      {161, 108, 5, 40},   // 8 steps from it
      {155, 107, 5, 75},   // 15 steps
      {150, 107, 5, 99},   // its far end: the last byte
      {160, 107, 10, 45},  // shared with line 2, 9 steps along it
      {169, 94, 75, 0},    // line 15, sy = -14
      {165, 94, 75, 20},
      {150, 93, 75, 99},
  };
  for (const Pixel& p : shown) {
    EXPECT_EQ(frame->at(p.x, p.y), pattern_byte(p.row, p.column)) << "(" << p.x << ", " << p.y << ")";
  }

  int lit = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (frame->at(x, y) == 0) continue;
      ++lit;
      EXPECT_TRUE(x >= 150 && x <= 169 && y >= 93 && y <= 108) << "(" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(lit, 301);
  EXPECT_EQ(frame->at(150, 108), 0);
  EXPECT_EQ(frame->at(169, 107 - 15), 0);
}

// Only the controller's byte at each look counts, and only 81h (Esc
// released) ends the loop; the first frame is always shown before the first
// look. Frames recorded = the number of the look that found 81h.
TEST_F(RotateProgramTest, OnlyAnEscReleaseSeenAtALookEndsTheLoop) {
  write_picture();
  struct Case {
    const char* keys;
    int frames;
  };
  const Case cases[] = {
      {"1:release:esc", 1},
      {"1:press:esc,5:release:esc", 5},  // Esc held down for four looks
      // a pressed, a released, Esc pressed, Esc's release overtaken by a
      // press of a before look 4, then a held until Esc's release at look 6
      {"1:press:a,2:release:a,3:press:esc,4:release:esc,4:press:a,6:release:esc", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    fs::remove_all(record_);
    fs::create_directories(record_);
    const ProgramRun result = run({{"VGA_KEYS", c.keys}});
    EXPECT_EQ(result.exit_status, 0) << result.error_output;
    EXPECT_EQ(recorded_frames(), c.frames);
  }
}

// A file that is missing, or shorter than 800 + width x height bytes: one
// line naming the file and the problem (a missing one with a hint after it),
// status 1, and no frame; with no frame limit too, where a run under way
// would say that nothing ends it.
TEST_F(RotateProgramTest, UnusablePictureFileIsNamedAndEndsWithStatus1) {
  struct Case {
    const char* what;
    std::size_t file_bytes;  // 0: no file
    std::string message;
  };
  const Case cases[] = {
      {"missing", 0,
       std::string("rotate: Q'Varen.Cel: ") + std::strerror(ENOENT) +
           "\nrotate: Q'Varen.Cel is read from the current folder; `mode13 rotate` runs rotate with a picture of its "
           "own\n"},
      {"short", 900, "rotate: Q'Varen.Cel: file is 900 bytes, a 100 x 80 picture needs 8800\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(folder_.path() / "Q'Varen.Cel");
    if (c.file_bytes != 0) {
      std::vector<std::uint8_t> bytes = cel_bytes(100, 80, pattern_palette(), pattern_picture(100, 80));
      bytes.resize(c.file_bytes);
      write_file(folder_.path() / "Q'Varen.Cel", bytes);
    }
    for (const char* frames : {"100", ""}) {
      SCOPED_TRACE(std::string("VGA_FRAMES=") + frames);
      const ProgramRun result = run({{"VGA_FRAMES", frames}, {"VGA_KEYS", ""}});
      EXPECT_EQ(result.exit_status, 1);
      EXPECT_EQ(result.error_output, c.message);
      EXPECT_EQ(recorded_frames(), 0);
    }
  }
}

TEST_F(RotateProgramTest, FrameLimitEndsTheRunAfterThatManyFrames) {
  write_picture();
  const ProgramRun result = run({{"VGA_FRAMES", "2"}});
  EXPECT_EQ(result.exit_status, 0) << result.error_output;
  EXPECT_EQ(recorded_frames(), 2);
}

}  // namespace
