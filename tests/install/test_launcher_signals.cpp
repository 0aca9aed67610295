// The launcher's private folder against signals in its first moments: a
// Ctrl-C to the process group, a SIGTERM or a SIGKILL to the launcher alone,
// each at hundreds of moments spread over its start, and no folder is left.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "os/child_process.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The launcher, headless and in a process group of its own as a shell
// starts it, with `temp` as TMPDIR; its pid is also the group's.
os::ChildSetup launcher_in(const fs::path& temp) {
  os::ChildSetup setup;
  setup.program = MODE13_EXE;
  setup.arguments = {"rotate"};
  setup.environment = std::vector<std::string>{"TMPDIR=" + temp.string(), "VGA_HEADLESS=1", "PATH=/usr/bin:/bin"};
  if (const char* asan = std::getenv("ASAN_OPTIONS")) setup.environment->push_back(std::string("ASAN_OPTIONS=") + asan);
  setup.input = setup.output = setup.errors = os::Stream::null();
  setup.own_group = true;
  return setup;
}

int leftover_folders(const fs::path& temp) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(temp)) count += entry.path().filename().string().rfind("mode13-", 0) == 0;
  return count;
}

TEST(LauncherSignals, NoSignalInItsFirstMillisecondsLeavesItsFolderBehind) {
  constexpr int kTries = 300;
  std::mt19937 random(20260103);
  // Up to 15 ms: its start (the libraries loaded, the helper started, the
  // picture copied), and a little of the program's after it.
  std::uniform_int_distribution<int> moment_us(0, 15000);
  const struct {
    const char* name;
    int signal;
    bool to_group;
  } cases[] = {{"Ctrl-C to the group", SIGINT, true}, {"SIGTERM", SIGTERM, false}, {"SIGKILL", SIGKILL, false}};
  for (const auto& c : cases) {
    TempFolder temp;
    for (int i = 0; i < kTries; ++i) {
      os::Child launcher(launcher_in(temp.path()));
      // The moment is the point: a signal at each stage of the start.
      std::this_thread::sleep_for(std::chrono::microseconds(moment_us(random)));
      kill(c.to_group ? -launcher.pid() : launcher.pid(), c.signal);
      launcher.wait();
    }
    // Each folder's helper removes it once the run has ended: up to 30 s.
    for (int i = 0; i < 600 && leftover_folders(temp.path()) > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(leftover_folders(temp.path()), 0) << c.name << ", of " << kTries << " tries";
  }
}

}  // namespace
