/*
 * Finds a free numbered name by trying to create each in turn, from 1 up, so the empty file left
 * behind is itself the claim.
 */
#include "display/files/numbered_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "display/core/failure.h"

namespace pc {

namespace {

// The failure message below spells this number out too.
constexpr int kLargestNumber = 9999;

}  // namespace

bool claim_file(const std::string& path) {
  // O_EXCL makes the check and the creation one step, so two runs cannot both claim a name.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    throw Failure("cannot create '" + path + "': " + std::strerror(errno));
  }
  ::close(fd);
  return true;
}

std::string claim_numbered_file(const std::string& folder, const std::string& program, const std::string& extension) {
  for (int n = 1; n <= kLargestNumber; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "-%04d", n);
    // `folder` is joined as it stands, so it must be empty or end with '/'.
    const std::string path = folder + program + number + extension;
    if (claim_file(path)) return path;
  }
  throw Failure("every name up to " + folder + program + "-9999" + extension + " is taken");
}

}  // namespace pc
