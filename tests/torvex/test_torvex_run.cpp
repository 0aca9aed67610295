// The built program, run headless the way a user would, with its frames
// recorded.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "torvex/graphics.h"
#include "tests/support/png_read.h"
#include "torvex/render.h"
#include "tests/support/run_program.h"
#include "tests/torvex/torvex_fixtures.h"
#include "torvex/trig.h"

namespace {

// What a run without its texture says: the problem, then where the texture
// is looked for and what brings one along.
const std::string missing_texture =
    "torvex: texture.PCX: could not be opened: No such file or directory\n"
    "torvex: texture.PCX is read from the current folder; `mode13 torvex` runs torvex with a picture of its own\n";

// The 64 x 64 picture: texel (r, c), never 0, distinct at the pixels looked at.
int texel(int r, int c) { return 1 + (r * 3 + c) % 255; }

// Palette file byte k.
std::uint8_t palette_byte(int k) { return static_cast<std::uint8_t>((k * 5 + 17) % 256); }

// A 6-bit component as recorded at 8 bits.
int recorded(int six_bit) { return static_cast<int>(std::lround(six_bit * 255.0 / 63.0)); }

std::vector<std::uint8_t> texture_file() {
  std::vector<std::uint8_t> data;
  for (int r = 0; r < 64; ++r) {
    std::vector<std::uint8_t> line;
    for (int c = 0; c < 64; ++c) line.push_back(static_cast<std::uint8_t>(texel(r, c)));
    const auto codes = pcx_codes(line);
    data.insert(data.end(), codes.begin(), codes.end());
  }
  std::vector<std::uint8_t> palette(768);
  for (int k = 0; k < 768; ++k) palette[static_cast<std::size_t>(k)] = palette_byte(k);
  return pcx_file(63, 63, 64, data, palette);
}

// Runs the built torvex headless in `folder`, recording into folder/rec/,
// with scripted keys and, when given, a frame limit.
ProgramRun run_torvex(const TempFolder& folder, const std::string& keys, const std::string& frames) {
  return run_program(TORVEX_EXE, folder.path().string(),
                     {{"VGA_HEADLESS", "1"},
                      {"VGA_RECORD", (folder / "rec").string() + "/"},
                      {"VGA_KEYS", keys},
                      {"VGA_FRAMES", frames},
                      {"VGA_FPS", ""}});
}

TEST(TorvexRun, SpinsTheTextureUntilLowercaseQ) {
  TempFolder folder;
  write_bytes(folder / "texture.PCX", texture_file());
  const auto record = folder / "rec";
  // "Q" waits at the 2nd key test and is read without effect; "q" at the
  // 4th ends the program before frame 4 is copied: frames 1..3 are shown.
  const ProgramRun run = run_torvex(folder, "2:type:Q,4:type:q", "");
  ASSERT_EQ(run.signal, 0) << run.error_output;
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  EXPECT_EQ(run.error_output, "");
  EXPECT_EQ(count_files(record), 3);

  const auto frame = read_indexed_png((record / "frame-000001.png").string());
  ASSERT_TRUE(frame.has_value());
  ASSERT_EQ(frame->width, 320);
  ASSERT_EQ(frame->height, 200);

  // Frame 1: 4 degrees (cos 127, sin 8), side 13, halves 6. Start corner
  // (165, 106), End (154, 105), Far (155, 94): Scan_Step (1, -11), so line
  // i is line 0 moved up by 11 * i / 13 rows. Line 0 runs from (165, 106)
  // left to (160, 106), up to (160, 105) and on to (154, 105), 12 steps.
  // Line 1 lies on line 0 and carries source row 4; line 2 (row 9) is one
  // row up; line 12 (row 59) is ten rows up.
  struct Expected {
    int x, y, value;
  };
  const Expected pixels[] = {
      {165, 106, texel(4, 0)},    {160, 106, texel(4, 26)},  {154, 105, texel(4, 63)},
      {160, 105, texel(9, 26)},   {165, 96, texel(59, 0)},   {160, 95, texel(59, 32)},
      {154, 95, texel(59, 63)},   {153, 105, 0},             {166, 106, 0},
      {160, 94, 0},               {0, 0, 0},                 {63, 63, 0},  // the picture itself never shows
  };
  for (const Expected& p : pixels) EXPECT_EQ(frame->at(p.x, p.y), p.value) << "at (" << p.x << ", " << p.y << ")";

  ASSERT_EQ(frame->palette.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    const auto recorded_at = [i](int j) { return static_cast<std::uint8_t>(recorded(palette_byte(3 * i + j) >> 2)); };
    EXPECT_EQ(frame->palette[static_cast<std::size_t>(i)], (pc::Rgb{recorded_at(0), recorded_at(1), recorded_at(2)}))
        << "entry " << i;
  }
}

TEST(TorvexRun, MissingTextureRunsBlackAndFailsTheRun) {
  TempFolder folder;
  const auto record = folder / "rec";
  const ProgramRun run = run_torvex(folder, "3:type:q", "");
  ASSERT_EQ(run.signal, 0) << run.error_output;
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.error_output, missing_texture);
  ASSERT_EQ(count_files(record), 2);
  for (const char* name : {"frame-000001.png", "frame-000002.png"}) {
    const auto frame = read_indexed_png((record / name).string());
    ASSERT_TRUE(frame.has_value()) << name;
    EXPECT_TRUE(std::all_of(frame->pixels.begin(), frame->pixels.end(), [](std::uint8_t p) { return p == 0; }))
        << name;
    EXPECT_EQ(frame->palette[0], (pc::Rgb{0, 0, 0})) << name;
  }
}

// Decoded all the same, and named once, whichever way the run ends.
TEST(TorvexRun, NonStandardTextureRunsAndIsNamedOnce) {
  TempFolder folder;
  std::vector<std::uint8_t> file = texture_file();
  file[3] = 1;  // bits per pixel
  write_bytes(folder / "texture.PCX", file);
  const std::pair<const char*, const char*> ways_out[] = {{"3:type:q", ""}, {"", "2"}};  // keys, frames
  for (const auto& [keys, frames] : ways_out) {
    SCOPED_TRACE(std::string(keys) + frames);
    const ProgramRun run = run_torvex(folder, keys, frames);
    ASSERT_EQ(run.signal, 0) << run.error_output;
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.error_output,
              "torvex: texture.PCX: not a 256-colour PCX picture (bits per pixel 1, not 8); decoded as one all the "
              "same\n");
    EXPECT_EQ(count_files(folder / "rec"), 2);
    std::filesystem::remove_all(folder / "rec");
  }
}

// Said while the run goes on: a run killed after its first frame, with no
// chance to say anything on its way out, has said it.
TEST(TorvexRun, TextureProblemIsSaidAtOnce) {
  const std::string notice = "torvex: runs until stopped: set VGA_FRAMES=N to end after N frames\n";
  std::vector<std::uint8_t> non_standard = texture_file();
  non_standard[3] = 4;  // bits per pixel
  const std::pair<std::optional<std::vector<std::uint8_t>>, std::string> cases[] = {
      {std::nullopt, missing_texture},
      {non_standard, "torvex: texture.PCX: not a 256-colour PCX picture (bits per pixel 4, not 8); decoded as one all the "
                     "same\n"},
  };
  for (const auto& [file, said] : cases) {
    TempFolder folder;
    if (file) write_bytes(folder / "texture.PCX", *file);
    const ProgramRun run = run_program(
        TORVEX_EXE, folder.path().string(),
        {{"VGA_HEADLESS", "1"}, {"VGA_RECORD", (folder / "rec").string() + "/"}, {"VGA_FPS", "50"}, {"VGA_FRAMES", ""},
         {"VGA_KEYS", ""}},
        30, [&](pid_t pid) {
          for (int i = 0; i < 1000 && !std::filesystem::exists(folder / "rec" / "frame-000002.png"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          kill(pid, SIGKILL);
        });
    EXPECT_EQ(run.signal, SIGKILL);
    EXPECT_EQ(run.error_output, said + notice);
  }
}

TEST(TorvexRun, MissingTextureFailsTheRunOnEveryWayOut) {
  struct Case {
    const char* way_out;
    std::map<std::string, std::string> settings;
    bool interrupt;
    const char* notice;
  };
  const Case cases[] = {
      {"frame limit", {{"VGA_FRAMES", "3"}}, false, ""},
      {"Ctrl-C", {{"VGA_FPS", "50"}}, true, "torvex: runs until stopped: set VGA_FRAMES=N to end after N frames\n"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    auto settings = c.settings;
    settings["VGA_HEADLESS"] = "1";
    settings["VGA_RECORD"] = (folder / "rec").string() + "/";
    const ProgramRun run = run_program(TORVEX_EXE, folder.path().string(), settings, 30, [&](pid_t pid) {
      if (!c.interrupt) return;
      // Under way once its first frame is there.
      for (int i = 0; i < 1000 && !std::filesystem::exists(folder / "rec" / "frame-000001.png"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      kill(pid, SIGINT);
    });
    EXPECT_EQ(run.signal, 0) << c.way_out;
    EXPECT_EQ(run.exit_status, 1) << c.way_out;
    EXPECT_EQ(run.error_output,
              missing_texture + std::string(c.notice))
        << c.way_out;
  }
}

TEST(TorvexRun, WaitingKeysAreReadOneAFrame) {
  // Three keys wait at the first look: x is read in frame 1, y in frame 2,
  // q in frame 3, so frames 1 and 2 are shown. Reading every waiting key at
  // once would end in frame 1 with nothing shown.
  TempFolder folder;
  write_bytes(folder / "texture.PCX", texture_file());
  const auto record = folder / "rec";
  const ProgramRun run = run_torvex(folder, "1:type:xyq", "");
  ASSERT_EQ(run.signal, 0) << run.error_output;
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  EXPECT_EQ(count_files(record), 2);
}

// The angle and the side that frame n is drawn with, worked out from the
// loop's rules: angle 4n mod 360; size 20 + n up to frame 181 (201), then
// 382 - n down to frame 363 (19), then n - 344; side = size x 64 / 100.
struct Frame_Step {
  int frame, angle, side;
};
constexpr Frame_Step kFrameSteps[] = {
    {1, 4, 13},     {90, 0, 70},    {180, 0, 128},  {181, 4, 128},  {182, 8, 128},
    {200, 80, 116}, {270, 0, 71},   {362, 8, 12},   {363, 12, 12},  {364, 16, 12},
    {400, 160, 35},
};

using TorvexFrames = PagesTest;

TEST_F(TorvexFrames, AngleAndSizeFollowTheirCycles) {
  TempFolder folder;
  write_bytes(folder / "texture.PCX", texture_file());
  const auto record = folder / "rec";
  const ProgramRun run = run_torvex(folder, "", "400");
  ASSERT_EQ(run.signal, 0) << run.error_output;
  ASSERT_EQ(run.exit_status, 0) << run.error_output;

  // Each recorded frame must be what the renderer, tested on its own, draws
  // with that frame's angle and side.
  std::vector<std::uint8_t> source(64 * 64);
  for (int r = 0; r < 64; ++r) {
    for (int c = 0; c < 64; ++c) source[static_cast<std::size_t>(r * 64 + c)] = static_cast<std::uint8_t>(texel(r, c));
  }
  Make_Trig_Tables();
  Set_Active_Page(1);
  for (const Frame_Step& step : kFrameSteps) {
    SCOPED_TRACE(testing::Message() << "frame " << step.frame);
    const auto frame = read_indexed_png((record / frame_file_name(step.frame)).string());
    ASSERT_TRUE(frame.has_value());
    Clear_Page(1);
    const auto side = static_cast<std::int16_t>(step.side);
    Rotate_Texture(source.data(), 64, 64, side, side, 160, 100, static_cast<std::int16_t>(step.angle));
    EXPECT_TRUE(std::equal(frame->pixels.begin(), frame->pixels.end(), Pages[1], Pages[1] + Page_Bytes));
  }
}

}  // namespace
