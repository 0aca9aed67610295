// The machine as a process sees it: settings refused before anything runs,
// no display, Ctrl-C, and the end of a scripted run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/av_read.h"
#include "tests/support/gif_read.h"
#include "tests/support/png_read.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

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
  // Gives the run up to ten seconds to begin a file; one not yet complete
  // has no name, so it is found among the files the process holds open.
  static void wait_for_unnamed_file(pid_t pid) {
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (int i = 0; i < 1000; ++i) {
      std::error_code ec;
      for (fs::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string target = fs::read_symlink(it->path(), ec).string();
        if (target.find(" (deleted)") != std::string::npos) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Every file in `folder` is a whole frame: no part, no hidden file.
  static void expect_whole_frames_only(const fs::path& folder, const char* what) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      EXPECT_TRUE(read_indexed_png(entry.path().string())) << what << ": " << entry.path();
    }
  }
  TempFolder dir_;
};

TEST_F(SwitchedOn, MalformedSettingIsNamedAndNothingRuns) {
  const ProgramRun run = run_program(PROBE_EXE, folder(),
                                     {{"VGA_HEADLESS", "1"}, {"VGA_FRAMES", "ten"}, {"VGA_RECORD", record()}});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.error_output.rfind("pc_probe: VGA_FRAMES", 0), 0u) << run.error_output;
  EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1);
  EXPECT_FALSE(fs::exists(dir_ / "rec"));
}

TEST_F(SwitchedOn, WithoutADisplayItSaysSoInOneLineAndSuggestsHeadlessWithAFrameLimit) {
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
    EXPECT_NE(run.error_output.find("VGA_FRAMES=N"), std::string::npos) << run.error_output;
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

// The probe's frames are one value all over, 1, 2, ..., 255, 0, 1, ...: a
// loop of 256, recorded whole.
TEST_F(SwitchedOn, ALoopEndsWhereThePictureWouldStartAgain) {
  const ProgramRun run =
      run_program(PROBE_EXE, folder(), {{"VGA_HEADLESS", "1"}, {"VGA_RECORD", record()}, {"VGA_FRAMES", "loop"}});
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  EXPECT_EQ(recorded(), 256);
  auto last = read_indexed_png(frame(256));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->at(0, 0), 0);
}

TEST_F(SwitchedOn, AFramesFolderAtACaptureSizeHoldsEachFrameBlownUp) {
  const ProgramRun run = run_program(
      PROBE_EXE, folder(),
      {{"VGA_HEADLESS", "1"}, {"VGA_RECORD", record()}, {"VGA_CAPTURE_SIZE", "square"}, {"VGA_FRAMES", "3"}});
  EXPECT_EQ(run.exit_status, 0) << run.error_output;
  EXPECT_EQ(recorded(), 3);
  const auto last = read_indexed_png(frame(3));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->width, 1600);
  EXPECT_EQ(last->height, 1000);
  EXPECT_TRUE(std::all_of(last->pixels.begin(), last->pixels.end(), [](std::uint8_t p) { return p == 3; }));
}

// Every file format VGA_RECORD takes, through the probe's run: each frame
// there, shown at the size asked for (a video's samples stretched as it
// says); and a name of no format is refused, named.
TEST_F(SwitchedOn, ARecordingIsInTheFormatItsNameSaysAndAnUnknownOneIsRefused) {
  struct Case {
    const char* name;
    const char* size;
    int width, height;
  };
  // A video square is 4 x 4: even both ways, for its colour samples.
  const Case cases[] = {{"run.apng", "", 320, 200}, {"run.png", "square", 1600, 1000}, {"run.mp4", "", 1600, 1200},
                        {"run.webm", "square", 1280, 800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir_ / c.name).string();
    const ProgramRun run = run_program(
        PROBE_EXE, folder(),
        {{"VGA_HEADLESS", "1"}, {"VGA_RECORD", path}, {"VGA_CAPTURE_SIZE", c.size}, {"VGA_FRAMES", "30"}});
    EXPECT_EQ(run.exit_status, 0) << run.error_output;
    std::string error;
    const auto video = decode_video(path, error);
    ASSERT_TRUE(video) << error;
    const int shown_width = video->aspect_num ? video->width * video->aspect_num / video->aspect_den : video->width;
    EXPECT_EQ(shown_width, c.width);
    EXPECT_EQ(video->height, c.height);
    EXPECT_EQ(video->frames.size(), 30u);
  }
  const ProgramRun refused =
      run_program(PROBE_EXE, folder(), {{"VGA_HEADLESS", "1"}, {"VGA_RECORD", "clip.avi"}, {"VGA_FRAMES", "3"}});
  EXPECT_EQ(refused.exit_status, 2);
  EXPECT_EQ(refused.error_output.rfind("pc_probe: VGA_RECORD: 'clip.avi' names no format", 0), 0u)
      << refused.error_output;
  EXPECT_FALSE(fs::exists(dir_ / "clip.avi"));
}

// Ctrl-C, SIGTERM, closing the terminal (SIGHUP) and Ctrl-\ (SIGQUIT) all
// end the run as a break; a second break, sent before the first is done,
// still leaves only whole frames.
TEST_F(SwitchedOn, BreakSignalsEndTheRunCleanlyWithEveryFrameWhole) {
  const struct {
    int signal;
    int status;  // 128 + the signal
    bool twice;
  } cases[] = {{SIGINT, 130, false}, {SIGTERM, 143, false}, {SIGHUP, 129, false},
               {SIGQUIT, 131, false}, {SIGINT, 130, true}};
  for (const auto& c : cases) {
    fs::remove_all(dir_ / "rec");
    const ProgramRun run = run_program(
        PROBE_EXE, folder(), {{"VGA_HEADLESS", "1"}, {"VGA_RECORD", record()}, {"VGA_FPS", "50"}}, 60,
        [&](pid_t pid) {
          // Wait for the run to be under way, then break into it.
          wait_for_frame(3);
          kill(pid, c.signal);
          if (c.twice) kill(pid, c.signal);
        });
    EXPECT_EQ(run.signal, 0) << c.signal;
    EXPECT_EQ(run.exit_status, c.status) << c.signal;
    const int frames = recorded();
    EXPECT_GE(frames, 3) << c.signal;
    for (int n = 1; n <= frames; ++n) EXPECT_TRUE(read_indexed_png(frame(n))) << "frame " << n;
    expect_whole_frames_only(dir_ / "rec", c.twice ? "twice" : "once");
  }
}

// However a run is cut short (killed outright, or stopped by a file-size
// limit, as by a full disk), no part of a file is left, nothing blocks the
// next run, and the next run to the same place works.
TEST_F(SwitchedOn, ARecordingCutShortLeavesNoPartAndTheNextRunWorks) {
  const struct {
    const char* what;
    bool gif;
    bool kill;  // or a file-size limit
    int status;  // -1: killed
  } cases[] = {
      {"GIF, killed", true, true, -1},
      {"frames, killed", false, true, -1},
      {"GIF, past the file-size limit", true, false, 1},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_ / "rec");
    fs::create_directories(dir_ / "rec");
    const std::string to = c.gif ? (dir_ / "rec" / "run.gif").string() : record();
    // A frame limit far off: the run is ended from outside, and says nothing
    // but its failure.
    const ProgramRun cut = run_program(
        PROBE_EXE, folder(), {{"VGA_HEADLESS", "1"}, {"VGA_RECORD", to}, {"VGA_FPS", "200"}, {"VGA_FRAMES", "1000000"}},
        60, [&](pid_t pid) {
          if (c.gif) {
            wait_for_unnamed_file(pid);
          } else {
            wait_for_frame(5);
          }
          if (c.kill) {
            kill(pid, SIGKILL);
            return;
          }
          // Each GIF frame of the probe takes a few hundred bytes.
          const rlimit limit{4000, 4000};
          prlimit(pid, RLIMIT_FSIZE, &limit, nullptr);
        });
    EXPECT_EQ(cut.exit_status, c.status) << c.what << ": " << cut.error_output;
    if (c.status == 1) {
      EXPECT_NE(cut.error_output.find(std::strerror(EFBIG)), std::string::npos) << cut.error_output;
      EXPECT_EQ(std::count(cut.error_output.begin(), cut.error_output.end(), '\n'), 1) << cut.error_output;
    }
    if (c.gif) {
      EXPECT_EQ(count_files(dir_ / "rec"), 0) << c.what;
    } else {
      EXPECT_GE(recorded(), 5) << c.what;
      expect_whole_frames_only(dir_ / "rec", c.what);
      // The frames are the user's to keep; once they are taken away, the
      // folder is free for the next run (no lock is left in it).
      fs::remove_all(dir_ / "rec");
      fs::create_directories(dir_ / "rec");
    }
    const ProgramRun next =
        run_program(PROBE_EXE, folder(), {{"VGA_HEADLESS", "1"}, {"VGA_RECORD", to}, {"VGA_FRAMES", "5"}});
    EXPECT_EQ(next.exit_status, 0) << c.what << ": " << next.error_output;
    if (c.gif) {
      EXPECT_TRUE(read_gif(to)) << c.what;
    } else {
      EXPECT_EQ(recorded(), 5) << c.what;
    }
  }
}

// Two runs into one folder: the second is refused at its start while the
// first goes on; a link planted in the folder during a run is not written
// through, and ends the run.
TEST_F(SwitchedOn, ARecordingFolderIsOneRunsAndNoLinkInItIsFollowed) {
  TempFolder elsewhere;
  const fs::path victim = elsewhere / "victim";
  { std::ofstream(victim) << "theirs"; }
  ProgramRun second;
  const ProgramRun first = run_program(
      PROBE_EXE, folder(), {{"VGA_HEADLESS", "1"}, {"VGA_RECORD", record()}, {"VGA_FPS", "50"}}, 60, [&](pid_t) {
        wait_for_frame(2);
        // Well ahead of the run, which takes a frame in 20 ms.
        fs::create_symlink(victim, frame(60));
        second = run_program(PROBE_EXE, folder(), {{"VGA_HEADLESS", "1"}, {"VGA_RECORD", record()}, {"VGA_FRAMES", "3"}});
      });
  EXPECT_EQ(second.exit_status, 2) << second.error_output;
  EXPECT_NE(second.error_output.find("another run"), std::string::npos) << second.error_output;
  EXPECT_EQ(first.exit_status, 1) << first.error_output;
  EXPECT_NE(first.error_output.find(frame_file_name(60) + ": already exists"), std::string::npos) << first.error_output;
  EXPECT_TRUE(fs::is_symlink(frame(60)));
  std::ifstream after(victim);
  std::string text;
  after >> text;
  EXPECT_EQ(text, "theirs");
  // The first run's frames, each once, up to the link.
  EXPECT_EQ(recorded(), 60);
  for (int n = 1; n < 60; ++n) EXPECT_TRUE(read_indexed_png(frame(n))) << "frame " << n;
}

// Two runs started at once into the same new folder: one records, the
// other is refused, and the refused one never takes away the folder (made
// by either) that the other records into. Many pairs, a few at a time, to
// meet the race; the pairs' statuses and frames are counted.
TEST_F(SwitchedOn, OfTwoRunsStartedAtOnceIntoANewFolderTheRefusedOneLeavesItToTheOther) {
  constexpr int kPairs = 96, kPairsAtOnce = 6;
  int whole = 0;
  for (int first = 0; first < kPairs; first += kPairsAtOnce) {
    std::vector<ProgramRun> runs(2 * kPairsAtOnce);
    std::vector<std::thread> starts;
    for (int i = 0; i < 2 * kPairsAtOnce; ++i) {
      const std::string to = (dir_ / ("new-" + std::to_string(first + i / 2)) / "deeper").string() + "/";
      starts.emplace_back([&runs, i, to, this] {
        runs[static_cast<std::size_t>(i)] =
            run_program(PROBE_EXE, folder(), {{"VGA_HEADLESS", "1"}, {"VGA_RECORD", to}, {"VGA_FRAMES", "3"}});
      });
    }
    for (std::thread& start : starts) start.join();
    for (int pair = 0; pair < kPairsAtOnce; ++pair) {
      const ProgramRun& one = runs[static_cast<std::size_t>(2 * pair)];
      const ProgramRun& other = runs[static_cast<std::size_t>(2 * pair + 1)];
      const fs::path frames = dir_ / ("new-" + std::to_string(first + pair)) / "deeper";
      SCOPED_TRACE(one.error_output + other.error_output);
      EXPECT_EQ(std::min(one.exit_status, other.exit_status), 0);
      EXPECT_EQ(std::max(one.exit_status, other.exit_status), 2);
      EXPECT_EQ(count_files(frames), 3);
      bool all_read = count_files(frames) == 3;
      for (int n = 1; n <= 3; ++n) all_read = all_read && read_indexed_png((frames / frame_file_name(n)).string());
      whole += all_read ? 1 : 0;
    }
  }
  EXPECT_EQ(whole, kPairs);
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

TEST_F(SwitchedOn, GifRecordingHoldsEveryOtherFrameAndIsCompleteOnEveryWayOut) {
  struct Case {
    const char* way_out;
    std::map<std::string, std::string> settings;
    int breaks;  // Ctrl-Cs sent, back to back
    int status;
  };
  const Case cases[] = {
      {"frame limit", {{"VGA_FRAMES", "7"}}, 0, 0},
      {"Esc released", {{"VGA_KEYS", "2:press:esc,5:release:esc"}}, 0, 0},
      {"Ctrl-C", {{"VGA_FPS", "50"}}, 1, 130},
      // An impatient user: the second break changes nothing.
      {"Ctrl-C twice", {{"VGA_FPS", "50"}}, 2, 130},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_ / "run.GIF");
    auto settings = c.settings;
    settings["VGA_HEADLESS"] = "1";
    settings["VGA_RECORD"] = (dir_ / "run.GIF").string();
    const ProgramRun run = run_program(PROBE_EXE, folder(), settings, 60, [&](pid_t pid) {
      if (c.breaks == 0) return;
      // The file in the making is begun at the start; let a few frames come
      // (a loaded machine may give fewer than the rate promises).
      wait_for_unnamed_file(pid);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      for (int i = 0; i < c.breaks; ++i) kill(pid, SIGINT);
    });
    EXPECT_EQ(run.exit_status, c.status) << c.way_out << ": " << run.error_output;
    EXPECT_EQ(count_files(dir_.path()), 1) << c.way_out;  // the recording alone, no leftovers
    const auto gif = read_gif((dir_ / "run.GIF").string());
    ASSERT_TRUE(gif) << c.way_out;
    // A break may come before the third recorded frame; the other ways out
    // end after at least five frames.
    ASSERT_GE(gif->images.size(), c.breaks ? 1u : 3u) << c.way_out;
    // The probe fills frame n with colour n: the GIF shows 1, 3, 5, ...
    for (std::size_t i = 0; i < gif->images.size(); ++i) {
      EXPECT_EQ(gif->images[i].screen[32160], 2 * i + 1) << c.way_out << ", image " << i;
    }
  }
}

TEST_F(SwitchedOn, RecordingsThatCannotBeMadeEndTheRunInOneLine) {
  fs::create_directories(dir_ / "rec");
  { std::ofstream(frame(1)) << "an earlier run"; }
  { std::ofstream(dir_ / "kept.gif") << "an earlier recording"; }
  // Permissions do not hold back the superuser; /proc does.
  fs::create_directories(dir_ / "locked");
  fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const std::string unwritable = geteuid() == 0 ? "/proc" : (dir_ / "locked").string();
  struct Case {
    const char* what;
    std::string record;
    int status;
  };
  const Case cases[] = {
      {"a GIF in a missing folder", (dir_ / "missing" / "run.gif").string(), 2},
      {"a folder holding frames already", record(), 2},
      {"a GIF that exists already", (dir_ / "kept.gif").string(), 2},
      {"a folder that cannot be written", unwritable + "/", 2},
      {"a GIF in a folder that cannot be written", unwritable + "/run.gif", 2},
  };
  for (const Case& c : cases) {
    const ProgramRun run =
        run_program(PROBE_EXE, folder(), {{"VGA_HEADLESS", "1"}, {"VGA_FRAMES", "3"}, {"VGA_RECORD", c.record}});
    EXPECT_EQ(run.exit_status, c.status) << c.what;
    EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1) << run.error_output;
    EXPECT_NE(run.error_output.find(c.record.substr(0, c.record.find("run.gif"))), std::string::npos)
        << run.error_output;
  }
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  EXPECT_EQ(recorded(), 1);  // the earlier frame, untouched
  EXPECT_EQ(fs::file_size(frame(1)), 14u);
  EXPECT_EQ(fs::file_size(dir_ / "kept.gif"), 20u);
}

// Refused like a recording, before anything runs, with or without a window.
TEST_F(SwitchedOn, CapturesFolderThatIsNotThereIsRefused) {
  { std::ofstream(dir_ / "a-file") << "not a folder"; }
  const struct {
    fs::path captures;
    const char* why;
  } cases[] = {
      {dir_ / "missing", ": no such folder"},
      {dir_ / "missing" / "deeper", ": no such folder"},
      {dir_ / "a-file", " is not a folder"},
      {dir_ / "a-file" / "under", ": no such folder"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = run_program(PROBE_EXE, folder(),
                                       {{"VGA_HEADLESS", "1"}, {"VGA_FRAMES", "3"}, {"VGA_CAPTURES", c.captures.string()}});
    EXPECT_EQ(run.exit_status, 2) << c.captures;
    EXPECT_EQ(run.error_output, "pc_probe: VGA_CAPTURES: " + c.captures.string() + c.why + "\n");
  }
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(SwitchedOn, HelpRunsNothingAndAnyOtherArgumentIsNamedInTheUsage) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* unknown;  // the argument the usage line names; null: the help or the version
  };
  const Case cases[] = {{{"--help"}, 0, nullptr},
                        {{"-h"}, 0, nullptr},
                        {{"--version"}, 0, nullptr},
                        {{"now"}, 2, "now"},
                        {{"--help", "now"}, 2, "now"},
                        {{"--version", "now"}, 2, "now"},
                        {{"-x", "--help"}, 2, "-x"},
                        {{"--helpme"}, 2, "--helpme"},
                        {{""}, 2, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    // No display and no headless setting: a run would fail with status 1.
    const ProgramRun run = run_program(
        PROBE_EXE, folder(), {{"VGA_HEADLESS", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, 30, {}, c.arguments);
    EXPECT_EQ(run.exit_status, c.status);
    if (c.unknown) {
      EXPECT_EQ(run.error_output,
                std::string("pc_probe: unknown argument \"") + c.unknown +
                    "\"; usage: pc_probe [-h | --help | --version]\n");
    } else {
      EXPECT_EQ(run.error_output, "");
    }
  }
}

// Headless, a run that nothing ends says so at the start and runs on.
TEST_F(SwitchedOn, HeadlessRunThatNothingEndsSaysSoAndRunsOn) {
  const std::string notice = "pc_probe: runs until stopped: set VGA_FRAMES=N to end after N frames\n";
  struct Case {
    const char* frames;
    const char* keys;
    bool ends;
  };
  const Case cases[] = {
      {"", "", false},
      {"", "2:press:esc,3:type:q", false},  // the probe ends on the release of Esc only
      {"", "2:press:esc,3:release:esc", true},
      {"5", "", true},
      {"loop", "", true},  // the probe's picture repeats after 256 frames
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.frames) + " " + c.keys);
    fs::remove_all(dir_ / "rec");
    const ProgramRun run = run_program(
        PROBE_EXE, folder(), {{"VGA_HEADLESS", "1"}, {"VGA_FRAMES", c.frames}, {"VGA_KEYS", c.keys}, {"VGA_FPS", "100"},
                              {"VGA_RECORD", record()}},
        30, [&](pid_t pid) {
          if (c.ends) return;
          wait_for_frame(10);
          kill(pid, SIGTERM);
        });
    EXPECT_EQ(run.exit_status, c.ends ? 0 : 143);
    EXPECT_EQ(run.error_output, c.ends ? "" : notice);
    if (!c.ends) {
      EXPECT_GE(recorded(), 10);  // it ran on after the notice
    }
  }
}

}  // namespace
