// Another program, or a part of this one, run as a child process: its
// standard streams wired and its limits set before it starts, what it says
// read within bounds, and its end said in one line. Everything the child
// needs is made before the fork: the starting process may have threads,
// and in the copy only calls that are safe there run until the exec.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/failure.h"

namespace os {

// Where one of the child's standard streams goes.
struct Stream {
  enum class Kind { inherited, null, piped, given };
  Kind kind = Kind::inherited;
  int fd = -1;  // given: the caller's descriptor, still the caller's to close

  static Stream inherited() { return {}; }
  static Stream null() { return {Kind::null}; }
  // Read through Child::listen: for its output and errors (its input piped is an empty one).
  static Stream piped() { return {Kind::piped}; }
  static Stream given(int fd) { return {Kind::given, fd}; }
};

struct ResourceLimits {
  std::size_t address_space = 0;  // bytes; 0 for none
  int processor_seconds = 0;      // SIGXCPU then, SIGKILL a second later; 0 for none
  bool core_dump = true;
};

struct ChildSetup {
  // The program, run with `arguments` after its own path as argv[0] ...
  std::string program;
  std::vector<std::string> arguments;
  // ... or, in its place, a part of this program run in a copy of this
  // process, its return the child's exit status. Safe only in a process
  // without threads, or with calls that are safe after a fork.
  std::function<int()> body;
  // What messages call it; the program when empty.
  std::string name;
  std::optional<std::vector<std::string>> environment;  // NAME=value each; none: this process's
  std::string folder;                                   // where it starts; empty: where this one is
  Stream input, output, errors;
  // More of the caller's descriptors: {the caller's, the number the child has it at}.
  std::vector<std::pair<int, int>> more;
  bool close_others = false;  // every descriptor but those above closed in the child
  // Sent to the child when the thread that started it ends, however it
  // ends; a child whose starter has already gone ends before it runs.
  // Not for a detached one.
  int death_signal = 0;
  ResourceLimits limits;
  bool own_group = false;  // a process group of its own, as a shell starts a command
  // Nobody's child here (forked twice, the one between ending at once):
  // it is never waited for and never lingers as a zombie of whatever this
  // process becomes. Its own end is not known here.
  bool detached = false;
};

// How a child ended.
struct ChildEnd {
  int status = -1;  // the status it exited with; -1 when a signal ended it
  int signal = 0;   // the signal that ended it, if one did
  double processor_ms = 0;  // the user and system time it used

  static ChildEnd from_wait_status(int wait_status);
  bool succeeded() const { return status == 0; }
  // "ended with status 3", "was killed by signal 9 (Killed)".
  std::string said() const;
};

// The system's name for a signal ("Segmentation fault"), or its number.
std::string signal_name(int signal);

// How a child's piped streams are read.
struct Listening {
  std::size_t most_output = std::numeric_limits<std::size_t>::max();  // past it the child is killed
  std::size_t most_errors = std::numeric_limits<std::size_t>::max();  // kept; the rest read and let go
  std::optional<std::chrono::steady_clock::time_point> deadline{};    // past it the child is killed
  // Each piece of its standard error as it comes, all of it.
  std::function<void(std::string_view)> on_errors{};
  // The output so far, after each piece (to make room for what it says is coming).
  std::function<void(std::vector<std::uint8_t>&)> on_output{};
};

struct Heard {
  std::vector<std::uint8_t> output;
  std::string errors;
  bool too_much = false;   // its output passed its bound, and it was killed
  bool timed_out = false;  // the deadline came first, and it was killed
  ChildEnd end;
};

class Child {
 public:
  // Starts it. Throws Failure ("cannot run NAME: REASON") when it cannot
  // be started: no such program, none to run, its folder missing.
  explicit Child(const ChildSetup& setup);
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // One still running is killed and waited for.
  ~Child();

  pid_t pid() const { return pid_; }

  // Reads its piped streams until its output (when piped) has closed and
  // it has ended, or the output passes its bound, or the deadline comes;
  // then what is left of its errors, and its end.
  Heard listen(const Listening& listening = {});
  ChildEnd wait() { return listen().end; }

 private:
  bool read_errors(const Listening& listening, Heard& heard);
  bool read_output(const Listening& listening, Heard& heard);
  ChildEnd reap();
  void abandon();

  pid_t pid_ = -1;
  std::optional<ChildEnd> end_;
  int pidfd_ = -1;
  int output_ = -1;
  int errors_ = -1;
};

// Runs it to its end: started, listened to, waited for.
Heard run_child(const ChildSetup& setup, const Listening& listening = {});

// This process turns into `program`, run with `argv` (its argv[0] first);
// returns only when it cannot, with errno saying why.
void become(const std::string& program, const std::vector<std::string>& argv);

}  // namespace os
