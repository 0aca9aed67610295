// Files read and written whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace pictures {

// Both writers make `path` appear whole or not at all, and a link at `path`
// is never written through (display/files/new_file.h).

// Writes `bytes` to `path`, replacing any file there. Throws pc::Failure (a
// std::runtime_error) naming the path and the system's reason on failure.
void save_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Writes `bytes` to `path`. Unless `replace`, an existing `path` (a file, a
// link, anything) is left alone and false returned. Throws as save_file().
[[nodiscard]] bool save_file_whole(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                                   bool replace);

// The whole file. Throws std::runtime_error with the system's reason (not
// naming the path).
std::vector<std::uint8_t> load_file(const std::filesystem::path& path);

}  // namespace pictures
