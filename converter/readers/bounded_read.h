// A file read whole, but never more than a picture we take can need; and
// read back to a decoder, never past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace readers {

// Throws PhotoError with the system's reason, or when the file holds more
// than `most` bytes (it reads one byte past to know); a file by its path
// also when it is empty, which no picture is, or is no regular file (a
// pipe, a device), which is refused at once, before any read.
std::vector<std::uint8_t> read_bounded(const std::filesystem::path& path, std::size_t most);
std::vector<std::uint8_t> read_bounded(int fd, std::size_t most);

// The lines read_bounded refuses a file with.
std::string holds_more_than(std::size_t most);
inline constexpr const char* kEmptyFile = "the file is empty";

// A file in memory handed to a decoder that asks for so many bytes at a
// time (libpng's and giflib's read callbacks). A request that runs past
// the end gets what is left and marks the file ended, so that the reader
// can say "the file ends" rather than the decoder's own reason.
class InputCursor {
 public:
  explicit InputCursor(std::span<const std::uint8_t> file) : file_(file) {}

  // Copies up to `wanted` bytes to `to`; how many it copied.
  std::size_t take(std::uint8_t* to, std::size_t wanted);
  bool ended() const { return ended_; }

 private:
  std::span<const std::uint8_t> file_;
  std::size_t at_ = 0;
  bool ended_ = false;
};

}  // namespace readers
