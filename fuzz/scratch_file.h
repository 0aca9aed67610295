// The loaders read files by name, as the programs do: each input is written
// to a scratch file, kept open and rewritten in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

class ScratchFile {
 public:
  // Made in TMPDIR, else in /dev/shm or /tmp, its name ending in `suffix`
  // (an extension some readers go by); removed again on destruction.
  explicit ScratchFile(const char* suffix = "");
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return path_; }
  // Replaces the contents by `size` bytes at `data`.
  void write(const std::uint8_t* data, std::size_t size) const;

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace fuzz
