// The machine as a process sees it: settings refused before anything runs,
// no display, Ctrl-C, and the end of a scripted run.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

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
  // Gives the run up to ten seconds to record its n-th frame.
  void wait_for_frame(int n) const {
    for (int i = 0; i < 1000 && !fs::exists(frame(n)); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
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

TEST_F(SwitchedOn, WithoutADisplayItSaysSoInOneLineAndSuggestsHeadless) {
  // No desktop at all, and one named that is not there (no server uses a
  // display number this large): only the desktop's own driver is tried, so no
  // other library gets to print complaints of its own.
  for (const char* display : {"", ":59999"}) {
    const ProgramRun run = run_program(PROBE_EXE, folder(),
                                       {{"VGA_HEADLESS", ""}, {"DISPLAY", display}, {"WAYLAND_DISPLAY", ""},
                                        {"SDL_VIDEODRIVER", ""}, {"XDG_RUNTIME_DIR", ""},
                                        {"LSAN_OPTIONS", "print_suppressions=0:suppressions=" LSAN_SUPPRESSIONS}});
    EXPECT_EQ(run.exit_status, 1) << display;
    EXPECT_NE(run.error_output.find("VGA_HEADLESS=1"), std::string::npos) << run.error_output;
    EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1) << run.error_output;
  }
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

TEST_F(SwitchedOn, BreakSignalsEndTheRunCleanlyWithEveryFrameWhole) {
  const std::pair<int, int> cases[] = {{SIGINT, 130}, {SIGTERM, 143}};  // 128 + the signal
  for (auto [signal, status] : cases) {
    fs::remove_all(dir_ / "rec");
    const ProgramRun run = run_program(
        PROBE_EXE, folder(), {{"VGA_HEADLESS", "1"}, {"VGA_RECORD", record()}, {"VGA_FPS", "50"}}, 60,
        [&, signal = signal](pid_t pid) {
          // Wait for the run to be under way, then break into it.
          wait_for_frame(3);
          kill(pid, signal);
        });
    EXPECT_EQ(run.signal, 0) << signal;
    EXPECT_EQ(run.exit_status, status) << signal;
    const int frames = recorded();
    EXPECT_GE(frames, 3) << signal;
    for (int n = 1; n <= frames; ++n) EXPECT_TRUE(read_indexed_png(frame(n))) << "frame " << n;
  }
}

// A rate of one frame in 31 years: the first frame still comes at once, and
// Ctrl-C ends the long wait after the second without waiting it out (a hang
// here is cut short by the run's time limit, and fails).
TEST_F(SwitchedOn, CtrlCEndsEvenAVeryLongFrameWait) {
  const ProgramRun run = run_program(
      PROBE_EXE, folder(), {{"VGA_HEADLESS", "1"}, {"VGA_RECORD", record()}, {"VGA_FPS", "0.000000001"}}, 20,
      [&](pid_t pid) {
        wait_for_frame(2);
        kill(pid, SIGINT);
      });
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_status, 130) << run.error_output;
  EXPECT_EQ(recorded(), 2);
}

}  // namespace
