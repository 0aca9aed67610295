#include "tools/formats/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "display/files/new_file.h"

namespace pictures {

namespace {

[[noreturn]] void fail_quietly(int error) { throw std::runtime_error(std::strerror(error)); }

// `bytes` as a new file in `path`'s folder, not yet named (see
// display/files/new_file.h). Throws with the system's reason.
pc::NewFile written(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  pc::NewFile file;
  if (const int error = file.open(pc::folder_of(path.string()))) fail_quietly(error);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size()) fail_quietly(errno ? errno : EIO);
  return file;
}

}  // namespace

void save_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  try {
    pc::NewFile file = written(path, bytes);
    if (const int error = file.replace(path.string())) fail_quietly(error);
  } catch (const std::runtime_error& problem) {
    throw std::runtime_error("cannot write " + path.string() + ": " + problem.what());
  }
}

bool save_file_whole(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, bool replace) {
  pc::NewFile file = written(path, bytes);
  const int error = replace ? file.replace(path.string()) : file.name(path.string());
  if (error == EEXIST && !replace) return false;
  if (error != 0) fail_quietly(error);
  return true;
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
