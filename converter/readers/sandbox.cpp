#include "converter/readers/sandbox.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "converter/readers/photo_limits.h"
#include "os/child_process.h"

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

namespace {

// A decoded picture says its size first: room for it all at once, so a
// large one is not copied again and again as it grows.
std::function<void(std::vector<std::uint8_t>&)> room_for_the_picture(std::size_t most_output) {
  return [most_output, sized = false](std::vector<std::uint8_t>& output) mutable {
    if (sized || output.size() < kHeaderBytes) return;
    sized = true;
    if (std::memcmp(output.data(), kMark, 4) != 0) return;
    const std::size_t pixels = std::size_t{word(output, 8)} * word(output, 12);
    if (pixels <= static_cast<std::size_t>(kMostPixels)) output.reserve(std::min(most_output, pixels * 4 + 2048));
  };
}

// How the child ended, as the converter's reason; nothing when it exited
// with status 0.
void refuse_unless_done(const os::Heard& heard, const ChildLimits& limits, const std::string& who) {
  if (heard.timed_out) {
    throw PhotoError(who + " took longer than " + std::to_string(limits.wall_seconds) + " s and was stopped");
  }
  if (heard.too_much) throw PhotoError(who + " gave back more than any picture holds");
  const int signal = heard.end.signal;
  if (signal == SIGXCPU) {
    throw PhotoError(who + " took more than " + std::to_string(limits.processor_seconds) +
                     " s of processor time and was stopped");
  }
  if (signal == SIGKILL) throw PhotoError(who + " was killed (out of processor time or memory)");
  // The kernel's answer to a call the child's confinement does not allow.
  if (signal == SIGSYS) {
    throw ChildCrashed(who + " tried to reach beyond its file (a file, a socket or a process) and was stopped",
                       heard.errors);
  }
  if (signal != 0) {
    throw ChildCrashed(who + " crashed on it (signal " + std::to_string(signal) + ", " + os::signal_name(signal) + ")",
                       heard.errors);
  }
  if (kSanitized && heard.end.status == kSanitizerStatus) {
    throw ChildCrashed(who + " crashed on it (a sanitizer's report)", heard.errors);
  }
  if (!heard.end.succeeded()) throw PhotoError(who + " failed on it (status " + std::to_string(heard.end.status) + ")");
}

}  // namespace

std::vector<std::uint8_t> run_limited(const std::string& program, const std::vector<std::string>& arguments,
                                      std::vector<std::uint8_t> input, std::size_t most_output,
                                      const ChildLimits& limits, const std::string& who) {
  const Fd in{input_file(input)};
  // The child reads the copy in memory; this one need not wait with it.
  input = {};
  os::ChildSetup setup;
  setup.program = program;
  setup.arguments = arguments;
  setup.name = who + ", " + program;
  setup.environment = child_environment();
  setup.input = os::Stream::given(in.fd);
  setup.output = os::Stream::piped();
  setup.errors = os::Stream::piped();
  // Nothing else the converter was left open by whoever started it (a
  // terminal, a pipe, a file): a reader may read any descriptor it has.
  setup.close_others = true;
  // Gone with the converter, however it ends.
  setup.death_signal = SIGKILL;
  setup.limits = {
      .address_space = limits.address_space, .processor_seconds = limits.processor_seconds, .core_dump = false};
  // What it says on its standard error is kept for a crash's report. Its
  // output closed, the child may still not end: it too has until the deadline.
  const std::chrono::seconds wall(limits.wall_seconds > 0 ? limits.wall_seconds : 3600);
  const os::Listening listening{
      .most_output = most_output,
      .most_errors = kMostReport,
      .deadline = std::chrono::steady_clock::now() + wall,
      .on_output = room_for_the_picture(most_output),
  };
  os::Heard heard;
  try {
    heard = os::run_child(setup, listening);
  } catch (const os::Failure& failure) {
    throw PhotoError(failure.what());
  }
  refuse_unless_done(heard, limits, who);
  return std::move(heard.output);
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
