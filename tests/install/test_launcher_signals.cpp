// The launcher's private folder against signals in its first moments: a
// Ctrl-C to the process group, a SIGTERM or a SIGKILL to the launcher alone,
// each at hundreds of moments spread over its start, and no folder is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The launcher, headless and in a process group of its own as a shell
// starts it, with `temp` as TMPDIR; its pid, which is also the group's.
pid_t start_launcher(const fs::path& temp) {
  const std::string tmpdir = "TMPDIR=" + temp.string();
  std::vector<std::string> environment = {tmpdir, "VGA_HEADLESS=1", "PATH=/usr/bin:/bin"};
  if (const char* asan = std::getenv("ASAN_OPTIONS")) environment.push_back(std::string("ASAN_OPTIONS=") + asan);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string launcher = MODE13_EXE, program = "rotate";
  char* const argv[] = {launcher.data(), program.data(), nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (freopen("/dev/null", "r+", stdin) && freopen("/dev/null", "w", stdout) && freopen("/dev/null", "w", stderr)) {
      execve(argv[0], argv, envp.data());
    }
    _exit(127);
  }
  // Set from both sides, so the group is there before any signal goes to it.
  setpgid(pid, pid);
  return pid;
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
      const pid_t pid = start_launcher(temp.path());
      ASSERT_GT(pid, 0);
      // The moment is the point: a signal at each stage of the start.
      std::this_thread::sleep_for(std::chrono::microseconds(moment_us(random)));
      kill(c.to_group ? -pid : pid, c.signal);
      int status = 0;
      waitpid(pid, &status, 0);
    }
    // Each folder's helper removes it once the run has ended: up to 30 s.
    for (int i = 0; i < 600 && leftover_folders(temp.path()) > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(leftover_folders(temp.path()), 0) << c.name << ", of " << kTries << " tries";
  }
}

}  // namespace
