#include "scratch_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

int g_fd = -1;
std::string g_path;

void remove_scratch() { unlink(g_path.c_str()); }

[[noreturn]] void give_up(const char* what) {
  std::perror(what);
  std::abort();
}

}  // namespace

const std::string& scratch_path() {
  if (g_fd < 0) {
    // Memory-backed where there is such a folder: rewriting a file on disk
    // millions of times would cost more than the code under test.
    const char* folder = std::getenv("TMPDIR");
    if (!folder || !*folder) folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    g_path = std::string(folder) + "/mode13-fuzz-XXXXXX";
    g_fd = mkstemp(g_path.data());
    if (g_fd < 0) give_up("mkstemp");
    std::atexit(remove_scratch);
  }
  return g_path;
}

void write_scratch(const std::uint8_t* data, std::size_t size) {
  scratch_path();
  if (ftruncate(g_fd, 0) != 0) give_up("ftruncate");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t wrote = pwrite(g_fd, data + done, size - done, static_cast<off_t>(done));
    if (wrote <= 0) give_up("pwrite");
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace fuzz
