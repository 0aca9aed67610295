// Child processes: what they say read within bounds, their end said in one
// line, the descriptors and settings they are given, and none outliving
// the one that started it when asked not to.
#include "os/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

os::ChildSetup shell(const std::string& script) {
  os::ChildSetup setup;
  setup.program = "/bin/sh";
  setup.arguments = {"-c", script};
  setup.output = os::Stream::piped();
  setup.errors = os::Stream::piped();
  return setup;
}

std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Within its bound the output is all there; past it the child is stopped
// and nothing past the bound is kept, however much it would go on saying.
TEST(ChildProcess, OutputIsReadWithinItsBound) {
  const struct {
    const char* script;
    std::size_t most;
    bool too_much;
  } cases[] = {
      {"printf 0123456789", 10, false},
      {"printf 0123456789; exec sleep 60", 9, true},
      {"exec cat /dev/zero", 100000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const os::Heard heard = os::run_child(shell(c.script), {.most_output = c.most});
    EXPECT_EQ(heard.too_much, c.too_much);
    EXPECT_LE(heard.output.size(), c.most);
    if (c.too_much) {
      EXPECT_EQ(heard.end.signal, SIGKILL) << heard.end.said();
    } else {
      EXPECT_EQ(text(heard.output), "0123456789");
      EXPECT_TRUE(heard.end.succeeded()) << heard.end.said();
    }
  }
}

// What it says on its standard error is kept up to a bound and the rest
// read and let go, so that it never waits on a full pipe; all of it passes
// through on_errors.
TEST(ChildProcess, ErrorsAreKeptToABoundAndTheRestLetGo) {
  std::size_t passed = 0;
  const os::Heard heard = os::run_child(shell("head -c 1000000 /dev/zero >&2; echo done"),
                                        {.most_errors = 1000, .on_errors = [&](std::string_view piece) {
                                           passed += piece.size();
                                         }});
  EXPECT_EQ(heard.errors, std::string(1000, '\0'));
  EXPECT_EQ(passed, 1000000u);
  EXPECT_EQ(text(heard.output), "done\n");
  EXPECT_TRUE(heard.end.succeeded()) << heard.end.said();
}

TEST(ChildProcess, ItsEndIsSaidInOneLine) {
  const struct {
    const char* script;
    int status;
    int signal;
    const char* said;
  } cases[] = {
      {"exit 0", 0, 0, "ended with status 0"},
      {"exit 3", 3, 0, "ended with status 3"},
      {"kill -TERM $$", -1, SIGTERM, "was killed by signal 15 (Terminated)"},
      {"kill -SEGV $$", -1, SIGSEGV, "was killed by signal 11 (Segmentation fault)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const os::Heard heard = os::run_child(shell(c.script));
    EXPECT_EQ(heard.end.status, c.status);
    EXPECT_EQ(heard.end.signal, c.signal);
    EXPECT_EQ(heard.end.said(), c.said);
    EXPECT_FALSE(heard.timed_out);
  }
}

TEST(ChildProcess, OneThatRunsPastItsDeadlineIsStopped) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  const os::Heard heard = os::run_child(shell("exec sleep 60"), {.deadline = deadline});
  EXPECT_TRUE(heard.timed_out);
  EXPECT_EQ(heard.end.signal, SIGKILL);
}

// One that cannot start is a failure of the start, said as one line, not
// a child's status to be told from the program's own.
TEST(ChildProcess, OneThatCannotStartIsAFailureOfTheStart) {
  os::ChildSetup missing;
  missing.program = "/nonexistent/program";
  os::ChildSetup nowhere = shell("true");
  nowhere.folder = "/nonexistent/folder";
  nowhere.name = "the shell";
  const struct {
    const os::ChildSetup& setup;
    const char* says;
  } cases[] = {
      {missing, "cannot run /nonexistent/program: No such file or directory"},
      {nowhere, "cannot run the shell: cannot enter /nonexistent/folder: No such file or directory"},
  };
  for (const auto& c : cases) {
    try {
      os::Child child(c.setup);
      ADD_FAILURE() << "started: " << child.wait().said();
    } catch (const os::Failure& failure) {
      EXPECT_STREQ(failure.what(), c.says);
    }
  }
}

// It has its environment, its folder, and the descriptors it is given at
// the numbers asked, whichever numbers they had here (most likely each
// other's), and no other.
TEST(ChildProcess, ItHasWhatItIsGivenAndNothingElse) {
  std::FILE* first = std::tmpfile();
  std::FILE* second = std::tmpfile();
  ASSERT_TRUE(first && second);
  os::ChildSetup setup = shell("for fd in 0 1 2 3 4 5 6 7 8 9; do [ -e /proc/$$/fd/$fd ] && echo $fd; done; "
                               "pwd; echo \"$SETTING\"; echo three >&3; echo four >&4");
  setup.environment = std::vector<std::string>{"SETTING=given"};
  setup.folder = "/";
  setup.input = os::Stream::null();
  setup.more = {{::fileno(second), 3}, {::fileno(first), 4}};
  setup.close_others = true;
  const os::Heard heard = os::run_child(setup);
  EXPECT_EQ(text(heard.output), "0\n1\n2\n3\n4\n/\ngiven\n");
  EXPECT_TRUE(heard.end.succeeded()) << heard.errors;
  for (const auto& [file, line] : {std::pair{first, "four\n"}, std::pair{second, "three\n"}}) {
    std::rewind(file);
    char said[32] = {};
    EXPECT_NE(std::fgets(said, sizeof said, file), nullptr);
    EXPECT_STREQ(said, line);
    std::fclose(file);
  }
}

// A child asked to end with the one that started it does, however that
// one ends: here a middle process that ends at once, its child still running.
TEST(ChildProcess, ADeathSignalEndsItWithItsParent) {
  // Orphans come here, so that the one left is seen to end, and how.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  os::ChildSetup middle;
  middle.name = "the middle";
  middle.output = os::Stream::piped();
  middle.body = [] {
    os::ChildSetup sleeper;
    sleeper.program = "/bin/sleep";
    sleeper.arguments = {"60"};
    sleeper.death_signal = SIGTERM;
    auto* child = new os::Child(sleeper);
    std::printf("%d", static_cast<int>(child->pid()));
    std::fflush(stdout);
    ::_exit(0);  // the child neither killed nor waited for
    return 0;
  };
  const os::Heard heard = os::run_child(middle);
  ASSERT_TRUE(heard.end.succeeded()) << heard.end.said();
  const pid_t orphan = static_cast<pid_t>(std::stoi(text(heard.output)));
  int status = 0;
  ASSERT_EQ(::waitpid(orphan, &status, 0), orphan);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
