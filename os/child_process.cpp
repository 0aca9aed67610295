#include "os/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace os {

namespace {

// Strings as the null-ended array of pointers that exec takes.
class CStrings {
 public:
  explicit CStrings(std::vector<std::string> words) : words_(std::move(words)) {
    for (std::string& word : words_) pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
  }
  char* const* data() const { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int number) : fd(number) {}
  Fd(Fd&& other) noexcept : fd(other.release()) {}
  Fd& operator=(Fd&&) = delete;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int release() { return std::exchange(fd, -1); }
};

// What the child says on the report pipe when it cannot go on: the step
// and its errno. A pipe closed without a word is a child that started.
enum class Step : int { exec, folder, death_signal, wiring, fork };
struct Report {
  Step step;
  int error;
};

std::string step_said(Step step, const std::string& folder) {
  switch (step) {
    case Step::exec: return "";
    case Step::folder: return "cannot enter " + folder + ": ";
    case Step::death_signal: return "cannot ask for a signal at its parent's end: ";
    case Step::wiring: return "cannot give it its descriptors: ";
    case Step::fork: return "fork: ";
  }
  return "";
}

// Everything the child does, made in the parent: between the fork and the
// exec nothing allocates.
struct Plan {
  const ChildSetup& setup;
  std::optional<CStrings> argv;
  std::optional<CStrings> envp;
  std::vector<std::pair<int, int>> moves;  // {from, to}, the standard streams among them
  std::vector<int> lifted;                 // room for each of them on its way
  int first_free = 3;                      // above every descriptor the child is given
  pid_t parent = ::getpid();
};

[[noreturn]] void stop(int report, Step step) {
  const Report said{step, errno};
  if (::write(report, &said, sizeof said) < 0) {
    // The parent learns of it by the status alone.
  }
  ::_exit(127);
}

// Every descriptor moved up out of the way first, then down to its place:
// one given at a number another is to take is not lost on the way.
void wire(Plan& plan, int report) {
  std::vector<int>& lifted = plan.lifted;
  const std::size_t count = plan.moves.size();
  for (std::size_t i = 0; i < count; ++i) {
    lifted[i] = ::fcntl(plan.moves[i].first, F_DUPFD_CLOEXEC, plan.first_free);
    if (lifted[i] < 0) stop(report, Step::wiring);
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (::dup2(lifted[i], plan.moves[i].second) < 0) stop(report, Step::wiring);
  }
  for (std::size_t i = 0; i < count; ++i) ::close(lifted[i]);
  if (plan.setup.close_others) {
    const auto from = static_cast<unsigned>(plan.first_free);
    const auto kept = static_cast<unsigned>(report);
    if (kept > from) ::close_range(from, kept - 1, 0);
    ::close_range(kept + 1, ~0U, 0);
  }
}

void set_limits(const ResourceLimits& limits) {
  // A hard limit below ours already holds: a failure leaves the stricter one.
  if (!limits.core_dump) {
    const rlimit none = {0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
  }
  if (limits.address_space > 0) {
    const rlimit space = {limits.address_space, limits.address_space};
    ::setrlimit(RLIMIT_AS, &space);
  }
  if (limits.processor_seconds > 0) {
    const rlim_t seconds = static_cast<rlim_t>(limits.processor_seconds);
    const rlimit cpu = {seconds, seconds + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
  }
}

[[noreturn]] void be_the_child(Plan& plan, int report) {
  const ChildSetup& setup = plan.setup;
  if (setup.own_group) ::setpgid(0, 0);
  if (setup.death_signal != 0 && !setup.detached) {
    if (::prctl(PR_SET_PDEATHSIG, setup.death_signal) != 0) stop(report, Step::death_signal);
    // The parent may have gone before the request took hold.
    if (::getppid() != plan.parent) ::_exit(1);
  }
  // Out of the way of the descriptors the child is given.
  const int moved = ::fcntl(report, F_DUPFD_CLOEXEC, plan.first_free);
  if (moved < 0) ::_exit(127);
  ::close(report);
  report = moved;
  wire(plan, report);
  set_limits(setup.limits);
  if (!setup.folder.empty() && ::chdir(setup.folder.c_str()) != 0) stop(report, Step::folder);
  if (setup.body) {
    ::close(report);
    int status = 1;
    try {
      status = setup.body();
    } catch (...) {
      // Never back into the parent's code, in a copy of it.
    }
    ::_exit(status);
  }
  if (plan.envp) {
    ::execve(setup.program.c_str(), plan.argv->data(), plan.envp->data());
  } else {
    ::execv(setup.program.c_str(), plan.argv->data());
  }
  stop(report, Step::exec);
}

// The one between, for a detached child: it ends as soon as the child is started.
[[noreturn]] void start_detached(Plan& plan, int report) {
  const pid_t child = ::fork();
  if (child == 0) be_the_child(plan, report);
  if (child < 0) stop(report, Step::fork);
  ::_exit(0);
}

std::pair<Fd, Fd> make_pipe(const std::string& name) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw Failure("cannot run " + name + ": cannot make a pipe: " + std::strerror(errno));
  }
  return {Fd(ends[0]), Fd(ends[1])};
}

// The descriptors the child is given, made here and held until it has them.
struct Given {
  std::vector<Fd> ends;  // its ends of the pipes
  Fd null;
};

// Where the child's stream at `at` comes from; `ours` the other end of a pipe.
void place(Plan& plan, Given& given, const Stream& stream, int at, int& ours, const std::string& name) {
  switch (stream.kind) {
    case Stream::Kind::inherited: return;
    case Stream::Kind::given: plan.moves.emplace_back(stream.fd, at); return;
    case Stream::Kind::piped:
      if (at != 0) {
        auto [read_end, write_end] = make_pipe(name);
        ours = read_end.release();
        plan.moves.emplace_back(given.ends.emplace_back(write_end.release()).fd, at);
        return;
      }
      [[fallthrough]];  // nothing here writes to its input
    case Stream::Kind::null:
      if (given.null.fd < 0) given.null.fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
      if (given.null.fd < 0) throw Failure("cannot run " + name + ": /dev/null: " + std::strerror(errno));
      plan.moves.emplace_back(given.null.fd, at);
      return;
  }
}

// Forks, and gives back the child's pid once it has started: run its
// program, or its body.
pid_t start(Plan& plan, const std::string& name) {
  auto [report_in, report_out] = make_pipe(name);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (plan.setup.detached) start_detached(plan, report_out.fd);
    be_the_child(plan, report_out.fd);
  }
  const int fork_error = errno;
  report_out.reset();
  if (pid < 0) throw Failure("cannot run " + name + ": fork: " + std::strerror(fork_error));
  // From both sides: the group is there before any signal to it.
  if (plan.setup.own_group) ::setpgid(pid, pid);
  Report said{};
  ssize_t got;
  while ((got = ::read(report_in.fd, &said, sizeof said)) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof said)) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    throw Failure("cannot run " + name + ": " + step_said(said.step, plan.setup.folder) + std::strerror(said.error));
  }
  return pid;
}

}  // namespace

ChildEnd ChildEnd::from_wait_status(int wait_status) {
  ChildEnd end;
  if (WIFEXITED(wait_status)) end.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) end.signal = WTERMSIG(wait_status);
  return end;
}

std::string ChildEnd::said() const {
  if (signal != 0) return "was killed by signal " + std::to_string(signal) + " (" + signal_name(signal) + ")";
  return "ended with status " + std::to_string(status);
}

std::string signal_name(int signal) {
  const char* name = ::strsignal(signal);
  return name != nullptr ? name : std::to_string(signal);
}

Child::Child(const ChildSetup& setup) {
  const std::string name = setup.name.empty() ? setup.program : setup.name;
  // One that fails to start is left as none: killed, waited for, its pipes closed.
  struct Abandon {
    Child& child;
    bool started = false;
    ~Abandon() {
      if (!started) child.abandon();
    }
  } abandon{*this};
  Plan plan{setup, std::nullopt, std::nullopt, {}, {}, 3};
  if (!setup.body) {
    std::vector<std::string> words = {setup.program};
    words.insert(words.end(), setup.arguments.begin(), setup.arguments.end());
    plan.argv.emplace(std::move(words));
  }
  if (setup.environment) plan.envp.emplace(*setup.environment);
  Given given;
  int no_input = -1;
  place(plan, given, setup.input, 0, no_input, name);
  place(plan, given, setup.output, 1, output_, name);
  place(plan, given, setup.errors, 2, errors_, name);
  for (const auto& [from, to] : setup.more) {
    plan.moves.emplace_back(from, to);
    plan.first_free = std::max(plan.first_free, to + 1);
  }
  plan.lifted.resize(plan.moves.size());
  pid_ = start(plan, name);
  // Its end is watched with its output (glibc 2.36's header for this lacks C linkage).
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd_ < 0) throw Failure("cannot run " + name + ": pidfd_open: " + std::strerror(errno));
  abandon.started = true;
}

Child::~Child() { abandon(); }

void Child::abandon() {
  if (pid_ > 0 && !end_) {
    ::kill(pid_, SIGKILL);
    reap();
  }
  for (int* fd : {&pidfd_, &output_, &errors_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

ChildEnd Child::reap() {
  int status = 0;
  rusage usage{};
  while (::wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  end_ = ChildEnd::from_wait_status(status);
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  end_->processor_ms = ms(usage.ru_utime) + ms(usage.ru_stime);
  return *end_;
}

bool Child::read_errors(const Listening& listening, Heard& heard) {
  char chunk[65536];
  const ssize_t n = ::read(errors_, chunk, sizeof chunk);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) {
    ::close(errors_);
    errors_ = -1;
    return false;
  }
  const std::string_view piece(chunk, static_cast<std::size_t>(n));
  if (listening.on_errors) listening.on_errors(piece);
  const std::size_t room = listening.most_errors - std::min(listening.most_errors, heard.errors.size());
  heard.errors.append(piece.substr(0, room));
  return true;
}

bool Child::read_output(const Listening& listening, Heard& heard) {
  std::uint8_t chunk[65536];
  const ssize_t n = ::read(output_, chunk, sizeof chunk);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
  // Past its bound it is kept open until the child is killed: the child
  // is stopped by us, not by a broken pipe.
  heard.too_much = size > listening.most_output - std::min(listening.most_output, heard.output.size());
  if (heard.too_much) return false;
  if (n <= 0) {
    ::close(output_);
    output_ = -1;
    return false;
  }
  heard.output.insert(heard.output.end(), chunk, chunk + size);
  if (listening.on_output) listening.on_output(heard.output);
  return true;
}

Heard Child::listen(const Listening& listening) {
  Heard heard;
  if (end_) {
    heard.end = *end_;
    return heard;
  }
  bool ended = false;
  while (!ended && !heard.too_much) {
    int timeout = -1;
    if (listening.deadline) {
      const auto left = *listening.deadline - std::chrono::steady_clock::now();
      if (left <= left.zero()) {
        heard.timed_out = true;
        break;
      }
      timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    // Its end matters only once its output is all in.
    pollfd watch[] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}, {output_ < 0 ? pidfd_ : -1, POLLIN, 0}};
    const int ready = ::poll(watch, 3, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (watch[1].revents != 0) read_errors(listening, heard);
    if (watch[0].revents != 0) read_output(listening, heard);
    ended = watch[2].revents != 0;
  }
  if (!ended) ::kill(pid_, SIGKILL);
  // Its last words come as it ends: those waiting are taken, without
  // waiting for more from whatever else holds the pipe.
  for (int chunks = 0; chunks < 64 && errors_ >= 0; ++chunks) {
    pollfd waiting = {errors_, POLLIN, 0};
    if (::poll(&waiting, 1, 0) <= 0 || !read_errors(listening, heard)) break;
  }
  heard.end = reap();
  if (output_ >= 0) ::close(output_);
  output_ = -1;
  return heard;
}

Heard run_child(const ChildSetup& setup, const Listening& listening) {
  Child child(setup);
  return child.listen(listening);
}

void become(const std::string& program, const std::vector<std::string>& argv) {
  const CStrings words(argv);
  ::execv(program.c_str(), words.data());
}

}  // namespace os
