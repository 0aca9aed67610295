#include "converter/readers/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "converter/readers/decoded_photo.h"
#include "converter/readers/photo_limits.h"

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

std::size_t InputCursor::take(std::uint8_t* to, std::size_t wanted) {
  const std::size_t n = std::min(wanted, file_.size() - at_);
  if (n < wanted) ended_ = true;
  if (n > 0) std::memcpy(to, file_.data() + at_, n);
  at_ += n;
  return n;
}

namespace {

// What a file that is none of a picture's is, for the message.
const char* kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

}  // namespace

std::vector<std::uint8_t> read_bounded(const std::filesystem::path& path, std::size_t most) {
  // Opened without waiting: a named pipe that no one writes to would
  // otherwise hold the open for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw PhotoError(std::strerror(errno));
  try {
    // Only a regular file is read. A picture is needed whole before any of
    // it is decoded, and a pipe or a device has no size to say when that
    // is: a writer that keeps a pipe open and silent would hold the
    // converter for ever, and a time limit would cut a slow one short at
    // a moment of its own choosing. Refused at once, it can be saved to a
    // file first.
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw PhotoError(std::strerror(errno));
    if (S_ISDIR(info.st_mode)) throw PhotoError(std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode)) {
      throw PhotoError(std::string("not a regular file but ") + kind_of(info.st_mode) +
                       "; save the picture to a file first");
    }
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
