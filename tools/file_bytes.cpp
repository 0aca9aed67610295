/*
 * Writes a byte vector to disk through C stdio and turns a failed open, write or close into one
 * exception.
 */
#include "file_bytes.h"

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

}  // namespace

void save_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) fail(path, errno);
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
  // Copied now because fclose may change errno; a short write is thrown only after the close, so
  // the handle is not leaked.
  const int write_error = errno;
  // fclose flushes, so a full disk may only show up here.
  if (std::fclose(file) != 0) fail(path, errno);
  if (written != bytes.size()) fail(path, write_error);
}

}  // namespace pictures
