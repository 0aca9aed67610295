// A file read whole, but never more than a picture we take can need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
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

}  // namespace readers
