#include "launcher/private_folder.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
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

// Puts `fd` at `wanted`, whatever other descriptor it or `wanted` is.
bool move_to(int fd, int wanted) {
  if (fd == wanted) return fcntl(fd, F_SETFD, 0) == 0;
  return dup2(fd, wanted) == wanted;
}

// The helper: detached from the launcher's session and files, it makes the
// folder, says its name on `name_end`, waits for the pipe at `read_end` to
// close and removes the folder. The folder is made here, not by the
// launcher, so that nothing can end the launcher between the folder's
// making and the helper's start: whenever the launcher ends, even by
// SIGKILL, a folder already made has its remover.
[[noreturn]] void make_and_remove_when_closed(std::string pattern, int read_end, int name_end) {
  // Out of the launcher's process group first: until then a Ctrl-C or a
  // signal to the group ends this helper too, before any folder is made.
  setsid();
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) std::signal(signal_number, SIG_IGN);
  // The pipes at 3 and 4, above wherever they were; then no terminal, pipe
  // or folder of the caller's is kept busy.
  const int keep = fcntl(read_end, F_DUPFD_CLOEXEC, 10);
  const int name = fcntl(name_end, F_DUPFD_CLOEXEC, 10);
  if (keep < 0 || name < 0 || !move_to(keep, 3) || !move_to(name, 4)) _exit(1);
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int fd = 0; fd <= 2; ++fd) {
    if (null >= 0 && null != fd) dup2(null, fd);
  }
  close_range(5, ~0U, 0);
  if (chdir("/") != 0) _exit(1);
  // The name, or '!' and the reason (a folder's name begins with '/').
  const bool made = mkdtemp(pattern.data()) != nullptr;
  const std::string said = made ? pattern : "!" + std::string(std::strerror(errno));
  if (write(4, said.data(), said.size()) < 0) {
    // The launcher has gone: the pipe below has closed too.
  }
  close(4);
  char byte;
  for (;;) {
    const ssize_t n = read(3, &byte, 1);
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
  if (made) {
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
  }
  _exit(0);
}

}  // namespace

PrivateFolder::PrivateFolder(const std::string& program) {
  const std::string pattern = (temporary_base() / ("mode13-" + program + "-XXXXXX")).string();
  int ends[2], name[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw failure("cannot make a pipe");
  if (pipe2(name, O_CLOEXEC) != 0) {
    const int error = errno;
    close(ends[0]);
    close(ends[1]);
    errno = error;
    throw failure("cannot make a pipe");
  }
  // Forked twice, so the helper is nobody's child here: the program never
  // reaps it, and it never lingers as the program's zombie.
  const pid_t child = fork();
  if (child == 0) {
    close(ends[1]);
    close(name[0]);
    const pid_t helper = fork();
    if (helper == 0) make_and_remove_when_closed(pattern, ends[0], name[1]);
    _exit(helper < 0 ? 1 : 0);
  }
  close(ends[0]);
  close(name[1]);
  int status = 0;
  const bool started = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                       WEXITSTATUS(status) == 0;
  // What the helper says: it closes its end once it has.
  std::string said;
  char chunk[512];
  for (ssize_t n; started && (n = read(name[0], chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    said.append(chunk, static_cast<std::size_t>(n));
  }
  close(name[0]);
  if (!started || said.empty()) {
    close(ends[1]);
    errno = ECHILD;
    throw failure("cannot start the helper that makes and removes a folder in " + temporary_base().string());
  }
  if (said[0] == '!') {
    close(ends[1]);
    throw std::runtime_error("cannot make a folder in " + temporary_base().string() + ": " + said.substr(1));
  }
  path_ = said;
  keep_alive_ = ends[1];
}

void PrivateFolder::hand_over_to_program() {
  if (keep_alive_ >= 0) fcntl(keep_alive_, F_SETFD, 0);
}

}  // namespace launcher
