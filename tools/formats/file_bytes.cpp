#include "tools/formats/file_bytes.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace pictures {

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, int error) {
  throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(error));
}

[[noreturn]] void fail_quietly(int error) { throw std::runtime_error(std::strerror(error)); }

// Writes everything or reports the system's reason; closes `fd` either way.
int write_all(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  int error = 0;
  while (done < bytes.size() && error == 0) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno != EINTR) error = errno;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

void save_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) fail(path, errno);
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
  const int write_error = errno;
  // fclose flushes, so a full disk may only show up here.
  if (std::fclose(file) != 0) fail(path, errno);
  if (written != bytes.size()) fail(path, write_error);
}

bool save_file_whole(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, bool replace) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  // Built by appending: prepending the dot to a temporary string trips g++
  // 12's overlap analysis in Release builds.
  std::string hidden(1, '.');
  hidden += path.filename().string();
  hidden += ".XXXXXX";
  std::string temporary = (folder / hidden).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) fail_quietly(errno);
  const int error = write_all(fd, bytes);
  if (error != 0) {
    ::unlink(temporary.c_str());
    fail_quietly(error);
  }
  // mkstemp makes the file private; a picture is as readable as any new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temporary.c_str(), 0666 & ~mask);
  // Without `replace`, the move itself refuses a taken name, so none is
  // replaced however late it appeared. Where the filesystem cannot be asked
  // that, link() refuses it too (and FAT, which has no links, takes the flag).
  int placed = 0;
  bool linked = false;
  if (replace) {
    placed = std::rename(temporary.c_str(), path.c_str());
  } else {
    placed = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (placed != 0 && (errno == EINVAL || errno == ENOSYS)) {
      placed = ::link(temporary.c_str(), path.c_str());
      linked = true;
    }
  }
  const int place_error = errno;
  if (placed != 0 || linked) ::unlink(temporary.c_str());
  if (placed == 0) return true;
  if (place_error == EEXIST) return false;
  fail_quietly(place_error);
}

std::vector<std::uint8_t> load_file(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) fail_quietly(errno);
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  std::size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) fail_quietly(error);
  return bytes;
}

}  // namespace pictures
