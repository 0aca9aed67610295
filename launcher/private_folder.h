// The fresh folder a program runs in, and the helper process that removes it
// once the program has ended, however it ends.
#pragma once

#include <filesystem>
#include <string>

namespace launcher {

// The launcher turns into the program (exec), so that signals, the terminal
// and the exit status are exactly the program's own. Nobody is left to
// clean up after it, so a helper of its own session (beyond the reach of
// the terminal's Ctrl-C and of signals sent to the program's process
// group) waits on a pipe whose writing end only the launcher, and then the
// program, holds: the pipe closes when the program ends, even by SIGKILL,
// and the helper removes the folder. The helper makes the folder itself, so
// that whatever ends the launcher, and whenever, no folder is left without it.
class PrivateFolder {
 public:
  // Starts the helper, which makes `$TMPDIR/mode13-PROGRAM-XXXXXX` (or
  // under /tmp).
  // Throws std::runtime_error when either cannot be made.
  explicit PrivateFolder(const std::string& program);
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Lets the program about to be exec'd inherit the pipe's writing end;
  // until then no other child (the photo converter) holds it.
  void hand_over_to_program();

 private:
  std::filesystem::path path_;
  int keep_alive_ = -1;  // the pipe's writing end
};

}  // namespace launcher
