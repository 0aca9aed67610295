// Files read and written whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace pictures {

// Both writers make `path` appear whole or not at all, and a link at `path`
// is never written through (os/atomic_file.h).

// Writes `bytes` to `path`, replacing any file there. Throws os::Failure (a
// std::runtime_error) naming the path and the system's reason on failure.
void save_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Writes `bytes` to `path`. Unless `replace`, an existing `path` (a file, a
// link, anything) is left alone and false returned. Throws as save_file().
[[nodiscard]] bool save_file_whole(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                                   bool replace);

// The most load_file() reads by default, for the files the tools read back
// whole (our own pictures, a preview just made): an 8192 x 8192 picture at
// 4 bytes a pixel, and 1 MiB besides; a device such as /dev/zero never ends
// at all. Photos have a limit of their own, readers::kMostFileBytes, for
// what their formats can hold.
inline constexpr std::size_t kMostFileBytes = std::size_t{8192} * 8192 * 4 + (std::size_t{1} << 20);

// The whole file, if it holds at most `most` bytes. Throws
// std::runtime_error with the reason (not naming the path).
std::vector<std::uint8_t> load_file(const std::filesystem::path& path, std::size_t most = kMostFileBytes);

}  // namespace pictures
