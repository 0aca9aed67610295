#include "launcher/private_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "os/child_process.h"

namespace launcher {

namespace {

std::filesystem::path temporary_base() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
}

std::runtime_error failure(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

// The helper, detached from the launcher's session and files: its
// standard streams on /dev/null but for its output, on which it says the
// folder's name or '!' and the reason (a folder's name begins with '/'),
// the pipe to wait on at 3, and / for its folder, so that no terminal,
// pipe or folder of the caller's is kept busy. It makes the folder, waits
// for the pipe to close and removes the folder. The folder is made here,
// not by the launcher, so that nothing can end the launcher between the
// folder's making and the helper's start: whenever the launcher ends, even
// by SIGKILL, a folder already made has its remover.
int make_and_remove_when_closed(std::string pattern) {
  // Out of the launcher's process group first: until then a Ctrl-C or a
  // signal to the group ends this helper too, before any folder is made.
  setsid();
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) std::signal(signal_number, SIG_IGN);
  const bool made = mkdtemp(pattern.data()) != nullptr;
  // The folder's name, or "!" and why not. Written in two pieces: g++ 12's
  // -Wrestrict misreads a string made of "!" and the reason at -O2.
  const char* why = made ? "" : std::strerror(errno);
  const std::string_view said[] = {made ? std::string_view(pattern) : std::string_view("!"), why};
  for (const std::string_view piece : said) {
    if (!piece.empty() && write(STDOUT_FILENO, piece.data(), piece.size()) < 0) {
      // The launcher has gone: the pipe below has closed too.
    }
  }
  const int null = open("/dev/null", O_WRONLY);
  if (null < 0 || dup2(null, STDOUT_FILENO) < 0) return 1;
  char byte;
  for (;;) {
    const ssize_t n = read(3, &byte, 1);
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
  if (made) {
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
  }
  return 0;
}

}  // namespace

PrivateFolder::PrivateFolder(const std::string& program) {
  const std::string pattern = (temporary_base() / ("mode13-" + program + "-XXXXXX")).string();
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw failure("cannot make a pipe");
  os::ChildSetup helper;
  helper.name = "the helper that makes and removes a folder in " + temporary_base().string();
  helper.body = [&pattern] { return make_and_remove_when_closed(pattern); };
  helper.input = os::Stream::null();
  helper.output = os::Stream::piped();
  helper.errors = os::Stream::null();
  helper.more = {{ends[0], 3}};
  helper.close_others = true;
  helper.folder.assign(1, '/');  // g++ 12's -Wrestrict misreads = "/" here at -O2
  // Nobody's child here: the program never reaps it, and it never lingers
  // as the program's zombie.
  helper.detached = true;
  os::Heard heard;
  try {
    // What the helper says: it closes its output once it has.
    heard = os::run_child(helper, {.most_output = 4096});
  } catch (const os::Failure&) {
    close(ends[0]);
    close(ends[1]);
    throw;
  }
  close(ends[0]);
  const std::string said(heard.output.begin(), heard.output.end());
  if (said.empty()) {
    close(ends[1]);
    throw std::runtime_error("cannot start " + helper.name + ": it said nothing");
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
