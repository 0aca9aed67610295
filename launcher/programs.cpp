/*
 * Looks programs up by exact name in one shared table and finds their files on the disk. Both path
 * functions start from the folder own_folder gives, try the installed layout before the build
 * tree's, and throw std::runtime_error naming the installed place when neither has the file.
 */
#include "launcher/programs.h"

#include <unistd.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace launcher {

namespace fs = std::filesystem;

namespace {

// A file that can be run and is not the launcher itself (an installed
// `rotate` command is a link to it).
bool runnable_other(const fs::path& candidate) {
  std::error_code error;
  if (!fs::is_regular_file(candidate, error) || access(candidate.c_str(), X_OK) != 0) return false;
  // The error test is needed: equivalent() gives false when it fails, which the negation alone
  // would turn into a yes. Links are followed, so a link to the launcher is turned down too.
  return !fs::equivalent(candidate, "/proc/self/exe", error) && !error;
}

}  // namespace

std::span<const Program> programs() { return ::programs::all; }

const Program* find_program(std::string_view name) {
  for (const Program& program : ::programs::all) {
    // The table's own entry, not a copy: replay_of tells programs apart by comparing these
    // addresses.
    if (name == program.name) return &program;
  }
  return nullptr;
}

fs::path own_folder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) throw std::runtime_error("cannot find where mode13 is installed: " + error.message());
  return self.parent_path();
}

fs::path program_executable(const fs::path& own, const Program& program) {
  const fs::path installed = (own / MODE13_PROGRAMS_FROM_GAMES / program.name).lexically_normal();
  if (runnable_other(installed)) return installed;
  if (runnable_other(own / program.name)) return own / program.name;
  throw std::runtime_error("cannot find the program " + installed.string());
}

fs::path our_picture(const fs::path& own, const Program& program) {
  for (const char* relative : {MODE13_DATA_FROM_GAMES, MODE13_BUILD_DATA_FROM_BIN}) {
    const fs::path candidate = (own / relative / program.picture).lexically_normal();
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  throw std::runtime_error(std::string("cannot find ") + program.picture + " in " +
                           (own / MODE13_DATA_FROM_GAMES).lexically_normal().string());
}

}  // namespace launcher
