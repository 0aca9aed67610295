// The machine as a process sees it: settings refused before anything runs,
// no display, Ctrl-C, and the end of a scripted run.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "png_read.h"
#include "run_program.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

class SwitchedOn : public ::testing::Test {
 protected:
  std::string folder() const { return dir_.path().string(); }
  std::string record() const { return (dir_ / "rec").string() + "/"; }
  std::string frame(int n) const { return (dir_ / "rec" / frame_file_name(n)).string(); }
  int recorded() const { return count_files(dir_ / "rec"); }
  TempFolder dir_;
};

TEST_F(SwitchedOn, MalformedSettingIsNamedAndNothingRuns) {
  const ProgramRun run = run_program(PROBE_EXE, folder(),
                                     {{"VGA_HEADLESS", "1"}, {"VGA_FRAMES", "ten"}, {"VGA_RECORD", record()}});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.error_output.rfind("probe: VGA_FRAMES", 0), 0u) << run.error_output;
  EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1);
  EXPECT_FALSE(fs::exists(dir_ / "rec"));
}

TEST_F(SwitchedOn, WithoutADisplayItSaysSoAndSuggestsHeadless) {
  const ProgramRun run = run_program(PROBE_EXE, folder(),
                                     {{"VGA_HEADLESS", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""},
                                      {"SDL_VIDEODRIVER", ""}});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.error_output.find("VGA_HEADLESS=1"), std::string::npos) << run.error_output;
  EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1);
}

TEST_F(SwitchedOn, ScriptedEscReleaseEndsTheRunAfterThatFrame) {
  const ProgramRun run = run_program(
      PROBE_EXE, folder(),
      {{"VGA_HEADLESS", "1"}, {"VGA_RECORD", record()}, {"VGA_KEYS", "2:press:esc,4:release:esc"}});
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  EXPECT_EQ(recorded(), 4);
  auto last = read_indexed_png(frame(4));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->at(160, 100), 4);
}

TEST_F(SwitchedOn, FrameLimitEndsWithStatusZeroAndTheRecordingComplete) {
  const ProgramRun run =
      run_program(PROBE_EXE, folder(), {{"VGA_HEADLESS", "1"}, {"VGA_RECORD", record()}, {"VGA_FRAMES", "7"}});
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  EXPECT_EQ(recorded(), 7);
  auto last = read_indexed_png(frame(7));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->at(0, 0), 7);
}

TEST_F(SwitchedOn, CtrlCEndsTheRunCleanlyWithEveryFrameWhole) {
  const ProgramRun run = run_program(
      PROBE_EXE, folder(), {{"VGA_HEADLESS", "1"}, {"VGA_RECORD", record()}, {"VGA_FPS", "50"}}, 60,
      [&](pid_t pid) {
        // Wait for the run to be under way, then break into it.
        for (int i = 0; i < 1000 && !fs::exists(frame(3)); ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGINT);
      });
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_status, 130);
  const int frames = recorded();
  EXPECT_GE(frames, 3);
  for (int n = 1; n <= frames; ++n) EXPECT_TRUE(read_indexed_png(frame(n))) << "frame " << n;
}

}  // namespace
