#include "tools/converter/readers/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/converter/readers/decoded_photo.h"
#include "tools/converter/readers/photo_limits.h"

namespace readers {

std::string holds_more_than(std::size_t most) {
  const std::string side = std::to_string(kMostSide);
  return "the file holds more than " + std::to_string(most >> 20) + " MiB, more than any picture of " + side + " x " +
         side + " needs";
}

std::vector<std::uint8_t> read_bounded(int fd, std::size_t most) {
  std::vector<std::uint8_t> bytes;
  // Room for it all at once, so a large file is not copied again and
  // again as it grows: a regular file says its size; anything else (a
  // pipe, a device) may run to the bound, which only costs address space
  // until it is read.
  struct stat info {};
  const bool sized = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
  bytes.reserve(sized ? std::min(static_cast<std::size_t>(info.st_size), most) + 1 : most);
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw PhotoError(std::strerror(errno));
    if (n == 0) return bytes;
    if (bytes.size() + static_cast<std::size_t>(n) > most) throw PhotoError(holds_more_than(most));
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
}

std::vector<std::uint8_t> read_bounded(const std::filesystem::path& path, std::size_t most) {
  // Opened without waiting: a named pipe that no one writes to would
  // otherwise hold the open for ever. Reads wait again, as for any file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw PhotoError(std::strerror(errno));
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
    const int error = errno;
    ::close(fd);
    throw PhotoError(std::strerror(error));
  }
  try {
    std::vector<std::uint8_t> bytes = read_bounded(fd, most);
    ::close(fd);
    if (bytes.empty()) throw PhotoError(kEmptyFile);
    return bytes;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

}  // namespace readers
