#include "launcher/private_folder.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace launcher {

namespace {

std::filesystem::path temporary_base() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
}

std::runtime_error failure(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

// The helper: detached from the launcher's session and files, it waits for
// the pipe to close and removes the folder.
[[noreturn]] void remove_when_closed(const std::filesystem::path& folder, int read_end) {
  setsid();
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) std::signal(signal_number, SIG_IGN);
  // The pipe at 3 first (a launcher started with a standard stream closed
  // got the pipe there), then keep no terminal, pipe or folder of the
  // caller's busy.
  if (read_end != 3 && dup2(read_end, 3) < 0) _exit(1);
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int fd = 0; fd <= 2; ++fd) {
    if (null >= 0 && null != fd) dup2(null, fd);
  }
  close_range(4, ~0U, 0);
  if (chdir("/") != 0) _exit(1);
  char byte;
  for (;;) {
    const ssize_t n = read(3, &byte, 1);
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  _exit(0);
}

}  // namespace

PrivateFolder::PrivateFolder(const std::string& program) {
  std::string pattern = (temporary_base() / ("mode13-" + program + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw failure("cannot make a folder in " + temporary_base().string());
  path_ = pattern;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    rmdir(path_.c_str());
    throw failure("cannot make a pipe");
  }
  // Forked twice, so the helper is nobody's child here: the program never
  // reaps it, and it never lingers as the program's zombie.
  const pid_t child = fork();
  if (child == 0) {
    close(ends[1]);
    const pid_t helper = fork();
    if (helper == 0) remove_when_closed(path_, ends[0]);
    _exit(helper < 0 ? 1 : 0);
  }
  close(ends[0]);
  int status = 0;
  const bool started = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                       WEXITSTATUS(status) == 0;
  if (!started) {
    close(ends[1]);
    rmdir(path_.c_str());
    errno = ECHILD;
    throw failure("cannot start the helper that removes " + path_.string());
  }
  keep_alive_ = ends[1];
}

void PrivateFolder::hand_over_to_program() {
  if (keep_alive_ >= 0) fcntl(keep_alive_, F_SETFD, 0);
}

}  // namespace launcher
