// What every program and tool we ship does whatever it is started with:
// standard streams closed by the caller, and settings holding line breaks
// or a terminal's escapes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/gif_read.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "converter/readers/format_samples.h"
#include "formats/file_bytes.h"
#include "formats/picture_readers.h"

namespace {

namespace fs = std::filesystem;
using Settings = std::map<std::string, std::string>;

// A program as a shell runs it after `closing` ("2>&-": standard error closed).
ProgramRun run_with_streams_closed(const std::string& closing, const std::string& program,
                                   const std::vector<std::string>& arguments, const Settings& settings,
                                   const std::string& folder = DEMO_DIR,
                                   const std::function<void(pid_t)>& while_running = {}) {
  std::vector<std::string> words = {"-c", "exec \"$@\" " + closing, "sh", program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return run_program("/bin/sh", folder, settings, 60, while_running, words);
}

// Gives the run up to ten seconds to have written into a file it has not
// named yet (a recording under way).
void wait_for_unnamed_bytes(pid_t pid) {
  const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (int i = 0; i < 1000; ++i) {
    std::error_code ec;
    for (fs::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string target = fs::read_symlink(it->path(), ec).string();
      struct stat info {};
      if (target.find(" (deleted)") != std::string::npos && ::stat(it->path().c_str(), &info) == 0 &&
          info.st_size > 0) {
        return;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

Settings headless(Settings extra) {
  Settings all = {{"VGA_HEADLESS", "1"}, {"VGA_FRAMES", "3"}, {"VGA_KEYS", ""}, {"VGA_CAPTURES", ""}, {"VGA_FPS", ""}};
  for (const auto& [name, value] : extra) all[name] = value;
  return all;
}

std::string start_of(const fs::path& path, std::size_t bytes) {
  std::ifstream in(path, std::ios::binary);
  std::string start(bytes, '\0');
  in.read(start.data(), static_cast<std::streamsize>(bytes));
  start.resize(static_cast<std::size_t>(in.gcount()));
  return start;
}

// A recording that got the first free descriptor, 2, used to begin with the
// run's own notice ("rotate: runs until stopped ...GIF89a"), unreadable;
// the launcher's run the same.
TEST(ShippedPrograms, ClosedStandardStreamsNeverReceiveTheRunsFiles) {
  TempFolder scratch;
  const struct {
    const char* name;
    std::string program;
    std::vector<std::string> arguments;
  } runs[] = {
      {"rotate", ROTATE_EXE, {}},
      {"torvex", TORVEX_EXE, {}},
      {"mode13", MODE13_EXE, {"torvex"}},
  };
  for (const auto& run : runs) {
    for (const char* closing : {"2>&-", "1>&- 2>&-", "0<&- 1>&- 2>&-"}) {
      SCOPED_TRACE(closing);
      const fs::path gif = scratch / (std::string(run.name) + ".gif");
      fs::remove(gif);
      // Left to run, it says so once its first frame is shown, and is stopped
      // by Ctrl-C once its recording is under way.
      const ProgramRun done = run_with_streams_closed(closing, run.program, run.arguments,
                                                      headless({{"VGA_RECORD", gif.string()},
                                                                {"VGA_FRAMES", ""},
                                                                {"VGA_FPS", "50"},
                                                                {"TMPDIR", scratch.path().string()}}),
                                                      DEMO_DIR, [](pid_t pid) {
                                                        wait_for_unnamed_bytes(pid);
                                                        ::kill(pid, SIGINT);
                                                      });
      EXPECT_EQ(done.exit_status, 130) << run.name;
      EXPECT_EQ(start_of(gif, 6), "GIF89a") << run.name;
      const std::optional<GifRecording> recording = read_gif(gif.string());
      ASSERT_TRUE(recording) << run.name;
      EXPECT_FALSE(recording->images.empty()) << run.name;
    }
  }
}

// The converter and its decoding child: a photo with a warning to say
// (a BMP cut short, read in the child) still makes a whole CEL, and the
// warning goes nowhere.
TEST(ShippedPrograms, TheConverterWithClosedStreamsWritesOnlyItsPicture) {
  TempFolder scratch;
  std::vector<std::uint8_t> bmp = readers::sample_bmp(readers::quarters(40, 30));
  bmp.resize(bmp.size() - 40 * 3 * 5);  // five rows short
  {
    std::ofstream out(scratch / "cut.bmp", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  }
  const ProgramRun done = run_with_streams_closed("0<&- 1>&- 2>&-", MODE13_PICTURE_EXE, {"cut.bmp", "out.cel"}, {},
                                                  scratch.path().string());
  EXPECT_EQ(done.exit_status, 0);
  const CelContents cel = read_cel(pictures::load_file(scratch / "out.cel"));
  EXPECT_EQ(cel.problem, "");
  EXPECT_GT(cel.width, 0);
  // The photo is as it was.
  EXPECT_EQ(pictures::load_file(scratch / "cut.bmp"), bmp);
}

// A setting's value is shown escaped, as the tools show names: one line,
// no control character reaching the terminal.
TEST(ShippedPrograms, SettingsValuesAreShownEscaped) {
  TempFolder scratch;
  const struct {
    Settings settings;
    std::string shown;
  } cases[] = {
      {{{"VGA_CAPTURES", "a\nb"}}, "a\\nb"},
      {{{"VGA_RECORD", "/x\n\x1b[2J/x.gif"}}, "/x\\n\\x1B[2J/x.gif"},
      {{{"VGA_FRAMES", "1\r2"}}, "1\\x0D2"},
      {{{"VGA_KEYS", "1:press:\x1b"}}, "\\x1B"},
  };
  // The launcher's run is the program's, and its own words the same.
  const std::vector<std::vector<std::string>> runs = {{ROTATE_EXE}, {TORVEX_EXE}, {MODE13_EXE, "torvex"}};
  for (const std::vector<std::string>& words : runs) {
    for (const auto& c : cases) {
      Settings settings = headless(c.settings);
      settings["TMPDIR"] = scratch.path().string();
      const ProgramRun run =
          run_program(words[0], DEMO_DIR, settings, 60, {}, std::vector<std::string>(words.begin() + 1, words.end()));
      SCOPED_TRACE(run.error_output);
      EXPECT_EQ(run.exit_status, 2);
      EXPECT_NE(run.error_output.find(c.shown), std::string::npos);
      EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1);
      EXPECT_TRUE(std::none_of(run.error_output.begin(), run.error_output.end() - 1,
                               [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }));
    }
  }
  const ProgramRun unknown = run_program(MODE13_EXE, DEMO_DIR, {}, 60, {}, {"\x1b[2Jrotate"});
  EXPECT_EQ(unknown.exit_status, 2);
  const std::string first_line = unknown.error_output.substr(0, unknown.error_output.find('\n'));
  EXPECT_EQ(first_line.rfind("mode13: no program \\x1B[2Jrotate ", 0), 0u) << first_line;
  EXPECT_EQ(first_line.find('\x1b'), std::string::npos) << first_line;
}

}  // namespace
