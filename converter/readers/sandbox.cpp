#include "converter/readers/sandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "converter/readers/photo_limits.h"

extern char** environ;

namespace readers {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The status a sanitizer ends the child with when it reports, apart from
// the child's own failures.
constexpr int kSanitizerStatus = 86;
// How much of a child's standard error is kept for a crash's report.
constexpr std::size_t kMostReport = 64 * 1024;

constexpr char kMark[4] = {'M', '1', '3', 'D'};
enum Kind : std::uint32_t { kFailed = 0, kRgba = 1, kIndexed = 2 };
constexpr std::size_t kHeaderBytes = 20;
constexpr std::size_t kMostMessage = 1024;

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

[[noreturn]] void system_failure(const char* what) {
  throw PhotoError(std::string("cannot start the reader: ") + what + ": " + std::strerror(errno));
}

// The input as a file of its own in memory, for the child's standard input.
int input_file(std::span<const std::uint8_t> input) {
  const int fd = ::memfd_create("mode13-picture-input", MFD_CLOEXEC);
  if (fd < 0) system_failure("memfd_create");
  std::size_t done = 0;
  while (done < input.size()) {
    const ssize_t n = ::write(fd, input.data() + done, input.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      system_failure("write");
    }
    done += static_cast<std::size_t>(n);
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

std::vector<std::string> child_environment() {
  std::vector<std::string> environment;
  std::string asan;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "ASAN_OPTIONS=", 13) == 0) {
      asan = *entry;
    } else {
      environment.emplace_back(*entry);
    }
  }
  if (kSanitized) {
    // The sanitizer reserves terabytes of address space, so no limit on it
    // can be set; its allocator's own limits stand in. Ours come last and win.
    if (asan.empty()) asan = "ASAN_OPTIONS=";
    asan += ":detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=1024:hard_rss_limit_mb=1536";
    // A report ends the child with a status of its own. Clang's runtime
    // would start a symbolizer, a process the confinement refuses: its
    // report gives the modules and offsets instead.
    const std::string status = ":exitcode=" + std::to_string(kSanitizerStatus);
    asan += status;
#ifdef __clang__
    asan += ":symbolize=0";
#endif
    std::string ubsan = "UBSAN_OPTIONS=";
    if (const char* theirs = std::getenv("UBSAN_OPTIONS")) ubsan += theirs;
    std::erase_if(environment, [](const std::string& e) { return e.rfind("UBSAN_OPTIONS=", 0) == 0; });
    environment.push_back(ubsan + status + ":print_stacktrace=1");
  }
  if (!asan.empty()) environment.push_back(asan);
  return environment;
}

struct Child {
  pid_t pid = -1;
  bool timed_out = false;

  int wait() {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
    return status;
  }
  ~Child() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      wait();
    }
  }
};

std::string signal_name(int signal) {
  const char* name = ::strsignal(signal);
  return std::to_string(signal) + (name != nullptr ? std::string(", ") + name : std::string());
}

std::uint32_t word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

void put_word(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  const auto* from = reinterpret_cast<const std::uint8_t*>(&value);
  bytes.insert(bytes.end(), from, from + 4);
}

std::vector<std::uint8_t> header(Kind kind, int width, int height, const std::string& message) {
  std::vector<std::uint8_t> bytes(kMark, kMark + 4);
  const std::string line = message.substr(0, kMostMessage);
  put_word(bytes, kind);
  put_word(bytes, static_cast<std::uint32_t>(width));
  put_word(bytes, static_cast<std::uint32_t>(height));
  put_word(bytes, static_cast<std::uint32_t>(line.size()));
  bytes.insert(bytes.end(), line.begin(), line.end());
  return bytes;
}

}  // namespace

ChildLimits reader_limits() {
  // The sanitizers make a reader several times slower.
  const int slower = kSanitized ? 4 : 1;
  return {kSanitized ? 0 : kChildAddressSpace, kChildSeconds * slower, kChildSeconds * slower};
}

std::string decoder_program() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
  const fs::path beside = folder / "mode13-picture-decode";
#ifdef MODE13_DECODER_FROM_TOOLS
  // Installed, it is among the package's private programs.
  const fs::path installed = (folder / MODE13_DECODER_FROM_TOOLS / "mode13-picture-decode").lexically_normal();
  if (!fs::exists(beside, error) && fs::exists(installed, error)) return installed.string();
#endif
  return beside.string();
}

std::vector<std::uint8_t> run_limited(const std::string& program, const std::vector<std::string>& arguments,
                                      std::vector<std::uint8_t> input, std::size_t most_output,
                                      const ChildLimits& limits, const std::string& who) {
  Fd in{input_file(input)};
  // The child reads the copy in memory; this one need not wait with it.
  input = {};
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) system_failure("pipe");
  Fd from_child{pipe_ends[0]};
  Fd to_parent{pipe_ends[1]};
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) system_failure("pipe");
  Fd errors_from_child{pipe_ends[0]};
  Fd errors_to_parent{pipe_ends[1]};
  // Everything the child needs is made before the fork: after it, only
  // calls that are safe in a copy of a process may run.
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = child_environment();
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const rlim_t memory = limits.address_space;
  const rlim_t seconds = static_cast<rlim_t>(limits.processor_seconds);

  const pid_t parent = ::getpid();
  Child child;
  child.pid = ::fork();
  if (child.pid < 0) system_failure("fork");
  if (child.pid == 0) {
    // Gone with the converter, however it ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    ::dup2(in.fd, 0);
    ::dup2(to_parent.fd, 1);
    ::dup2(errors_to_parent.fd, 2);
    // Nothing else the converter was left open by whoever started it (a
    // terminal, a pipe, a file): a reader may read any descriptor it has.
    ::close_range(3, ~0U, 0);
    const rlimit no_core = {0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    if (memory > 0) {
      const rlimit space = {memory, memory};
      ::setrlimit(RLIMIT_AS, &space);
    }
    if (seconds > 0) {
      const rlimit cpu = {seconds, seconds + 1};
      ::setrlimit(RLIMIT_CPU, &cpu);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(to_parent.fd);
  to_parent.fd = -1;
  ::close(errors_to_parent.fd);
  errors_to_parent.fd = -1;

  // Read until the child closes its output, the output passes its bound,
  // or the time is up; what it says on its standard error meanwhile is kept
  // up to a bound, and the rest let go, so that it never waits on a full pipe.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.wall_seconds > 0 ? limits.wall_seconds : 3600);
  std::vector<std::uint8_t> output;
  std::string said;
  bool too_much = false;
  std::uint8_t chunk[65536];
  const auto take_errors = [&]() {
    const ssize_t n = ::read(errors_from_child.fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) return;
    if (n <= 0) {
      ::close(errors_from_child.fd);
      errors_from_child.fd = -1;
      return;
    }
    said.append(reinterpret_cast<const char*>(chunk), std::min(static_cast<std::size_t>(n), kMostReport - said.size()));
  };
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      child.timed_out = true;
      break;
    }
    pollfd wait_for[2] = {{from_child.fd, POLLIN, 0}, {errors_from_child.fd, POLLIN, 0}};
    const int ready = ::poll(wait_for, errors_from_child.fd >= 0 ? 2 : 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    if (errors_from_child.fd >= 0 && wait_for[1].revents != 0) take_errors();
    if (wait_for[0].revents == 0) continue;
    const ssize_t n = ::read(from_child.fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (output.size() + static_cast<std::size_t>(n) > most_output) {
      too_much = true;
      break;
    }
    output.insert(output.end(), chunk, chunk + n);
    // A decoded picture says its size first: room for it all at once, so
    // a large one is not copied again and again as it grows.
    if (output.size() >= kHeaderBytes && output.size() == static_cast<std::size_t>(n) &&
        std::memcmp(output.data(), kMark, 4) == 0) {
      const std::size_t pixels = std::size_t{word(output, 8)} * word(output, 12);
      if (pixels <= static_cast<std::size_t>(kMostPixels)) output.reserve(std::min(most_output, pixels * 4 + 2048));
    }
  }
  // Its output closed, the child may still not end: it too has until the deadline.
  const auto still_running = [&child]() {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
  };
  // Its last words (a report) come as it ends, and are all there once it
  // has: what is left in the pipe then is taken without waiting for more.
  const auto errors_waiting = [&](int milliseconds) {
    pollfd wait_for = {errors_from_child.fd, POLLIN, 0};
    return errors_from_child.fd >= 0 && ::poll(&wait_for, 1, milliseconds) > 0;
  };
  while (!child.timed_out && !too_much && still_running()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      child.timed_out = true;
      break;
    }
    if (errors_from_child.fd < 0) {
      ::usleep(2000);
    } else if (errors_waiting(2)) {
      take_errors();
    }
  }
  for (int chunks = 0; chunks < 64 && errors_waiting(0); ++chunks) take_errors();
  if (child.timed_out || too_much) ::kill(child.pid, SIGKILL);
  const int status = child.wait();
  if (child.timed_out) {
    throw PhotoError(who + " took longer than " + std::to_string(limits.wall_seconds) + " s and was stopped");
  }
  if (too_much) throw PhotoError(who + " gave back more than any picture holds");
  if (WIFSIGNALED(status)) {
    if (WTERMSIG(status) == SIGXCPU) {
      throw PhotoError(who + " took more than " + std::to_string(limits.processor_seconds) +
                       " s of processor time and was stopped");
    }
    if (WTERMSIG(status) == SIGKILL) throw PhotoError(who + " was killed (out of processor time or memory)");
    // The kernel's answer to a call the child's confinement does not allow.
    if (WTERMSIG(status) == SIGSYS) {
      throw ChildCrashed(who + " tried to reach beyond its file (a file, a socket or a process) and was stopped", said);
    }
    throw ChildCrashed(who + " crashed on it (signal " + signal_name(WTERMSIG(status)) + ")", said);
  }
  if (kSanitized && WIFEXITED(status) && WEXITSTATUS(status) == kSanitizerStatus) {
    throw ChildCrashed(who + " crashed on it (a sanitizer's report)", said);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) throw PhotoError("cannot run " + who + ", " + program);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw PhotoError(who + " failed on it (status " + std::to_string(WEXITSTATUS(status)) + ")");
  }
  return output;
}

namespace {

bool write_all(int fd, const std::uint8_t* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool write_result(int fd, const DecodedPhoto& photo) {
  std::vector<std::uint8_t> bytes = header(photo.indexed() ? kIndexed : kRgba, photo.width, photo.height, photo.warning);
  if (photo.indexed()) {
    for (const Rgb& c : photo.palette) bytes.insert(bytes.end(), {c.r, c.g, c.b});
  }
  // The pixels straight from where they are: no second copy of a large picture.
  const std::vector<std::uint8_t>& pixels = photo.indexed() ? photo.indices : photo.rgba;
  return write_all(fd, bytes.data(), bytes.size()) && write_all(fd, pixels.data(), pixels.size());
}

bool write_failure(int fd, const std::string& reason) {
  const std::vector<std::uint8_t> bytes = header(kFailed, 0, 0, reason);
  return write_all(fd, bytes.data(), bytes.size());
}

DecodedPhoto decode_in_child(const std::string& reader, std::vector<std::uint8_t> file, const std::string& format) {
  constexpr std::size_t kMostResult = kHeaderBytes + kMostMessage + 768 + static_cast<std::size_t>(kMostPixels) * 4;
  std::vector<std::uint8_t> result = run_limited(decoder_program(), {reader}, std::move(file), kMostResult, reader_limits(),
                                                 "the " + format + " reader");
  const auto garbled = [&format]() { return PhotoError("the " + format + " reader gave back no picture"); };
  if (result.size() < kHeaderBytes || std::memcmp(result.data(), kMark, 4) != 0) throw garbled();
  const std::uint32_t kind = word(result, 4);
  const std::uint32_t width = word(result, 8);
  const std::uint32_t height = word(result, 12);
  const std::size_t message_length = word(result, 16);
  if (message_length > kMostMessage || result.size() < kHeaderBytes + message_length) throw garbled();
  std::string message(result.begin() + kHeaderBytes, result.begin() + static_cast<std::ptrdiff_t>(kHeaderBytes + message_length));
  for (char& c : message) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  if (kind == kFailed) throw PhotoError(message.empty() ? "the " + format + " reader failed" : message);
  if (kind != kRgba && kind != kIndexed) throw garbled();
  check_size(width, height);
  DecodedPhoto photo;
  photo.width = static_cast<int>(width);
  photo.height = static_cast<int>(height);
  photo.warning = message;
  const std::size_t pixels = std::size_t{width} * height;
  std::size_t at = kHeaderBytes + message_length;
  const std::size_t expected = kind == kIndexed ? 768 + pixels : pixels * 4;
  if (result.size() != at + expected) throw garbled();
  if (kind == kIndexed) {
    for (Rgb& c : photo.palette) {
      c = {result[at], result[at + 1], result[at + 2]};
      at += 3;
    }
  }
  // Moved, not copied: the pixels are the tail of what the child sent.
  result.erase(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(at));
  (kind == kIndexed ? photo.indices : photo.rgba) = std::move(result);
  return photo;
}

}  // namespace readers
