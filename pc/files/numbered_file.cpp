/*
 * Tries numbers upwards from 1 with a file lookup for each, so a gap left by a deleted file is
 * filled first.
 */
#include "pc/files/numbered_file.h"

#include <sys/stat.h>

#include <cstdio>

#include "pc/core/failure.h"

namespace pc {

namespace {

constexpr int kLargestNumber = 9999;

std::string numbered(const std::string& folder, const std::string& program, int n, const std::string& extension) {
  char number[16];
  std::snprintf(number, sizeof number, "-%04d", n);
  // No separator is added: `folder` must be empty or end in a slash.
  return folder + program + number + extension;
}

}  // namespace

std::string free_numbered_name(const std::string& folder, const std::string& program, const std::string& extension) {
  for (int n = 1; n <= kLargestNumber; ++n) {
    const std::string path = numbered(folder, program, n, extension);
    struct stat status {};
    // lstat does not follow links, so a dangling symlink still counts as taken.
    if (::lstat(path.c_str(), &status) != 0) return path;
  }
  throw Failure("every name up to " + numbered(folder, program, kLargestNumber, extension) + " is taken");
}

}  // namespace pc
