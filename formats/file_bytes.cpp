/*
 * Moves whole files between memory and disk. Both writers fill a still unnamed file through
 * written() and differ only in how they name it: replace() takes over the path, name() gives way
 * to what is there. load_file() reads in chunks and gives up once its limit is passed.
 */
#include "formats/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "os/atomic_file.h"

namespace pictures {

namespace {

[[noreturn]] void fail_quietly(int error) { throw std::runtime_error(std::strerror(error)); }

// `bytes` as the new file that is to be `path`, not yet named (see
// os/atomic_file.h). Throws os::Failure naming the path.
os::AtomicFile written(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  os::AtomicFile file;
  file.open(path.string());
  std::fwrite(bytes.data(), 1, bytes.size(), file.stream());  // a failed write is found when it is named
  return file;
}

}  // namespace

void save_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  written(path, bytes).replace(path.string());
}

bool save_file_whole(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, bool replace) {
  os::AtomicFile file = written(path, bytes);
  if (!replace) return file.name(path.string());
  file.replace(path.string());
  return true;
}

std::vector<std::uint8_t> load_file(const std::filesystem::path& path, std::size_t most) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) fail_quietly(errno);
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  std::size_t n = 0;
  bool too_long = false;
  while (!too_long && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    // Compares with the room left, which cannot wrap because `bytes` never grows past `most`. With
    // a limit of 10 and 8 bytes held, a chunk of 3 exceeds the 2 left and is dropped.
    too_long = n > most - bytes.size();
    if (!too_long) bytes.insert(bytes.end(), chunk, chunk + n);
  }
  const bool failed = std::ferror(file) != 0;
  // Kept before fclose(), which may change errno and so hide the reason the read failed.
  const int error = errno;
  std::fclose(file);
  if (failed) fail_quietly(error);
  if (too_long) {
    // The default limit is reported as 257 MiB: 256 for the pixels and 1 besides.
    const std::string size = most >= (std::size_t{1} << 20) ? std::to_string(most >> 20) + " MiB"
                                                             : std::to_string(most) + " bytes";
    throw std::runtime_error("more than " + size + ", too long for any picture it takes");
  }
  return bytes;
}

}  // namespace pictures
